import { Alert, Button, Card, Select, Switch, Typography } from 'antd';
import { CircleCheck, Copy, Plug } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { focusedElement, returnFocus } from '../components/focus';
import { copyText } from '../lib/copy';
import { toast } from '../lib/toast';
import { useAction } from '../lib/useAction';
import { useReload } from '../lib/useReload';
import { mcpApi, type IssuedMcpToken, type McpCapability, type McpToken } from '../services/api';
import { paths } from '../shell';
import { CapabilitiesCard, ClientsCard, TokensCard } from './mcp/cards';
import { IssueDialog } from './mcp/IssueDialog';
import { IssuedTokenDialog } from './mcp/IssuedTokenDialog';
import { activeTokenCount, BRIDGE_PROGRAM, manualSnippet } from './mcp/logic';

function loadAll() {
  const quiet = { quiet: true };
  return Promise.all([mcpApi.listCapabilities(quiet), mcpApi.listTokens(quiet), mcpApi.auditCount(quiet)]);
}

const APPROVAL_MODES = [
  { value: 'rw', label: '只读放行·写需审批' },
  { value: 'all', label: '全部需审批' },
];

// The bridge's full path, named by the program from where it runs; its bare
// name until then, or when the program cannot tell.
function useBridgeCommand(): string {
  const [command, setCommand] = useState(BRIDGE_PROGRAM);
  useEffect(() => {
    let live = true;
    paths.inExecutableDir(BRIDGE_PROGRAM).then(
      (path) => {
        if (live) setCommand(path);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return command;
}

export default function Mcp() {
  const snippet = manualSnippet(useBridgeCommand());
  const [issueOpen, setIssueOpen] = useState(false);
  const [issueName, setIssueName] = useState('');
  const [issued, setIssued] = useState<IssuedMcpToken | null>(null);
  const {
    data: [capabilities, tokens, auditCount],
    settled,
    loading,
    reload,
  } = useReload<[McpCapability[], McpToken[], number]>([[], [], 0], loadAll);

  // What opened the issue dialog: the focus goes back there once the issued
  // token is put away (the issue dialog it would otherwise return to is gone).
  const opener = useRef<HTMLElement | null>(null);

  const openIssue = (name: string) => {
    opener.current = focusedElement();
    setIssueName(name);
    setIssueOpen(true);
  };

  const onIssued = (answer: IssuedMcpToken) => {
    setIssueOpen(false);
    reload();
    setIssued(answer);
  };

  const revoke = useAction((token: McpToken) => mcpApi.revokeToken(token.id).then(() => reload()), { success: '已吊销' });

  return (
    <div className="flex flex-col gap-4" data-testid="mcp-page">
      <div>
        <div className="flex items-center gap-2">
          <Plug size={22} color="var(--accent)" />
          <Typography.Title level={3} style={{ margin: 0 }}>
            MCP 接入
          </Typography.Title>
        </div>
        <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
          让 AI 客户端直接驱动 Orvanta 查店铺、查利润、优化广告、生成 Listing。<strong>仅 stdio</strong>
          {' 接入 · sidecar 纯代理 · 凭据永不暴露。'}
        </div>
      </div>

      <Card size="small" data-testid="mcp-service">
        <div className="flex items-center gap-4">
          <Switch defaultChecked />
          <div className="flex-1">
            <div className="flex items-center gap-2">
              <span style={{ fontWeight: 600 }}>MCP 服务</span>
              <span className="inline-flex items-center gap-1" style={{ color: 'var(--success-text)' }}>
                <CircleCheck size={14} />
                {' 运行中'}
              </span>
            </div>
            <div className="mt-1 text-xs" style={{ color: 'var(--text-secondary)' }}>
              sidecar：<Typography.Text code>orvanta-mcp</Typography.Text>
              {' · 已签发 '}
              <strong data-testid="mcp-active-count">{activeTokenCount(tokens)}</strong>
              {' 个生效 token · 纯代理不碰凭据'}
            </div>
          </div>
          <Button onClick={() => toast.info('连接测试将在 sidecar 启动接入后开放')}>测试连接</Button>
        </div>
      </Card>

      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <div className="flex min-w-0 flex-col gap-4">
          <ClientsCard onConnect={openIssue} />
          <CapabilitiesCard capabilities={capabilities} loading={loading} known={settled} />
        </div>
        <div className="flex min-w-0 flex-col gap-4">
          <TokensCard tokens={tokens} loading={loading} known={settled} onIssue={() => openIssue('')} onRevoke={(token) => void revoke.run(token)} />

          <Card size="small" title="审批与审计">
            <div className="flex flex-col gap-3">
              <div className="flex items-center justify-between gap-3">
                <div>
                  <div style={{ fontWeight: 500 }}>写操作审批模式</div>
                  <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
                    5 分钟无裁决自动拒绝
                  </div>
                </div>
                <Select style={{ minWidth: 170 }} defaultValue="rw" options={APPROVAL_MODES} />
              </div>
              <div className="flex items-center justify-between gap-3">
                <div>
                  <div style={{ fontWeight: 500 }}>审计日志</div>
                  <div className="text-xs" style={{ color: 'var(--text-secondary)' }} data-testid="mcp-audit">
                    {'累计 '}
                    {auditCount}
                    {' 次 MCP 调用'}
                  </div>
                </div>
                <Button size="small" onClick={() => toast.info('审计明细页后续开放')}>
                  查看
                </Button>
              </div>
              <Alert
                type="info"
                showIcon
                title={
                  <span>
                    <strong>凭据铁律：</strong>SP-API 令牌 / LLM Key 永不经 MCP 暴露，输出自动
                    <Typography.Text code>[REDACTED]</Typography.Text> 脱敏。
                  </span>
                }
              />
            </div>
          </Card>

          <Card
            size="small"
            title="手动接入（stdio）"
            extra={
              <Button size="small" icon={<Copy size={14} />} onClick={() => void copyText(snippet)}>
                复制
              </Button>
            }
          >
            <div className="mb-2 text-xs" style={{ color: 'var(--text-secondary)' }}>
              将以下配置加入客户端的 <Typography.Text code>.mcp.json</Typography.Text>
              ，端口填本地 MCP 端点的端口，token 填签发的 scoped token。
            </div>
            <pre
              data-testid="mcp-snippet"
              className="m-0 overflow-x-auto rounded-md p-3 font-mono text-xs"
              style={{ background: '#0f172a', color: '#cbd5e1' }}
            >
              {snippet}
            </pre>
          </Card>
        </div>
      </div>

      <IssueDialog
        open={issueOpen}
        initialName={issueName}
        capabilities={capabilities}
        onClose={() => setIssueOpen(false)}
        onIssued={onIssued}
        returnFocus={issued === null}
      />
      <IssuedTokenDialog issued={issued} onClose={() => setIssued(null)} afterClose={() => returnFocus(opener.current)} />
    </div>
  );
}
