import { Button, Card, Switch, Table, Tag, Typography } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Bot } from 'lucide-react';
import { SafePopconfirm } from '../../components/confirm';
import { LinkButton } from '../../components/LinkButton';
import { tableLocale } from '../../lib/useTablePage';
import type { McpCapability, McpToken } from '../../services/api';
import { capabilityEnabledByDefault, capabilityKind, KNOWN_CLIENTS, tokenScopeLine } from './logic';

const NOTE_STYLE = { color: 'var(--text-secondary)', fontSize: 12 } as const;

export function ClientsCard({ onConnect }: { onConnect: (clientName: string) => void }) {
  return (
    <Card size="small" title="客户端一键接入" data-testid="mcp-clients">
      <div className="mb-3" style={NOTE_STYLE}>
        Claude Code / Codex 为多实例客户端，逐实例发现、各发独立 token
      </div>
      <div className="flex flex-col gap-2">
        {KNOWN_CLIENTS.map((client) => (
          <div
            key={client.name}
            data-testid="mcp-client"
            className="flex items-center gap-3 rounded-md px-2 py-1.5"
            style={{ background: 'var(--bg-secondary)' }}
          >
            <span
              className="inline-flex h-8 w-8 shrink-0 items-center justify-center rounded-md"
              style={{ background: `${client.color}22`, color: client.color }}
            >
              <Bot size={16} />
            </span>
            <div className="min-w-0 flex-1">
              <div className="flex items-center gap-2">
                <span style={{ fontWeight: 500 }}>{client.name}</span>
                {client.multiInstance && (
                  <Tag color="blue" style={{ marginInlineEnd: 0 }}>
                    多实例
                  </Tag>
                )}
              </div>
              <div className="truncate font-mono text-xs" style={{ color: 'var(--text-secondary)' }}>
                {client.configFile}
              </div>
            </div>
            <Button size="small" type="primary" onClick={() => onConnect(client.name)}>
              接入
            </Button>
          </div>
        ))}
      </div>
      <div className="mt-3" style={{ color: 'var(--text-muted)', fontSize: 12 }}>
        多实例客户端的逐实例自动发现为后续能力；目前请为每个实例分别签发 token。
      </div>
    </Card>
  );
}

const CAPABILITY_COLUMNS: ColumnsType<McpCapability> = [
  { title: '能力', dataIndex: 'key', render: (key: string) => <Typography.Text code>{key}</Typography.Text> },
  {
    title: '类型',
    dataIndex: 'write',
    render: (write: boolean) => (
      <span style={{ color: write ? 'var(--warning-text)' : 'var(--success-text)' }}>{capabilityKind(write)}</span>
    ),
  },
  { title: '说明', dataIndex: 'description' },
  {
    title: '启用',
    key: 'enabled',
    render: (_, capability) => <Switch size="small" defaultChecked={capabilityEnabledByDefault(capability.key)} />,
  },
];

interface ListCardProps {
  loading: boolean;
  // The page's lists have answered: an empty one is really empty.
  known: boolean;
}

export function CapabilitiesCard({ capabilities, loading, known }: ListCardProps & { capabilities: McpCapability[] }) {
  return (
    <Card size="small" title="能力清单（capabilities）" extra={<span style={NOTE_STYLE}>只读默认放行 · 写操作需本地审批</span>}>
      <Table<McpCapability>
        data-testid="mcp-capabilities"
        size="small"
        rowKey="key"
        columns={CAPABILITY_COLUMNS}
        dataSource={capabilities}
        loading={loading}
        pagination={false}
        locale={tableLocale(known)}
      />
    </Card>
  );
}

interface TokensCardProps extends ListCardProps {
  tokens: McpToken[];
  onIssue: () => void;
  onRevoke: (token: McpToken) => void;
}

export function TokensCard({ tokens, loading, known, onIssue, onRevoke }: TokensCardProps) {
  const columns: ColumnsType<McpToken> = [
    {
      title: '名称',
      key: 'name',
      render: (_, token) => (
        <div>
          <div className="flex items-center gap-2">
            <span
              data-testid="mcp-token-dot"
              className="inline-block h-2 w-2 shrink-0 rounded-full"
              style={{ background: token.revoked ? 'var(--text-muted)' : 'var(--success)' }}
            />
            <span style={{ fontWeight: 500 }}>{token.name}</span>
          </div>
          <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
            {tokenScopeLine(token)}
          </div>
        </div>
      ),
    },
    {
      title: '状态',
      dataIndex: 'revoked',
      render: (revoked: boolean) => (revoked ? <Tag>已吊销</Tag> : <Tag color="success">生效</Tag>),
    },
    {
      title: '操作',
      key: 'actions',
      render: (_, token) =>
        token.revoked ? null : (
          <SafePopconfirm title="确认吊销该 token？" okText="吊销" cancelText="取消" onConfirm={() => onRevoke(token)}>
            <LinkButton danger>吊销</LinkButton>
          </SafePopconfirm>
        ),
    },
  ];

  return (
    <Card
      size="small"
      title="Scoped Tokens"
      extra={
        <Button size="small" onClick={onIssue}>
          签发
        </Button>
      }
    >
      <Table<McpToken>
        data-testid="mcp-tokens"
        size="small"
        rowKey="id"
        columns={columns}
        dataSource={tokens}
        loading={loading}
        pagination={false}
        locale={tableLocale(known, '暂无 token，点击右上「签发」')}
      />
    </Card>
  );
}
