import { Card, Descriptions, Spin, Typography } from 'antd';
import { useEffect, useState } from 'react';
import { ExternalLink } from '../components/ExternalLink';
import { toast } from '../lib/toast';
import { systemApi, type SystemInfo } from '../services/api';
import { CONTACTS, PRODUCTS, TECH_STACK } from './settings/aboutContent';

export default function About() {
  const [info, setInfo] = useState<SystemInfo | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    systemApi
      .getSystemInfo()
      .then(setInfo)
      .catch((error) => {
        setFailed(true);
        toast.failure(error);
      })
      .finally(() => setLoading(false));
  }, []);

  return (
    <div className="flex max-w-[880px] flex-col gap-4">
      <div>
        <Typography.Title level={3} style={{ margin: 0 }}>
          关于
        </Typography.Title>
        <Typography.Text type="secondary">系统信息和应用版本</Typography.Text>
      </div>
      <Card title="系统信息" data-testid="system-info">
        {loading ? (
          <div className="flex justify-center py-6">
            <Spin />
          </div>
        ) : failed || !info ? (
          <Typography.Text type="danger">无法获取系统信息</Typography.Text>
        ) : (
          <Descriptions bordered column={1} size="small">
            <Descriptions.Item label="操作系统">{info.os}</Descriptions.Item>
            <Descriptions.Item label="CPU 架构">{info.arch}</Descriptions.Item>
            <Descriptions.Item label="应用版本">v{info.appVersion}</Descriptions.Item>
            <Descriptions.Item label="数据目录">{info.dataDir}</Descriptions.Item>
          </Descriptions>
        )}
      </Card>
      <Card title="技术栈">
        <Descriptions column={1} size="small">
          {TECH_STACK.map((row) => (
            <Descriptions.Item key={row.label} label={row.label}>
              {row.value}
            </Descriptions.Item>
          ))}
        </Descriptions>
      </Card>
      <Card title="产品与联系">
        <div className="flex flex-col gap-3">
          {PRODUCTS.map((product) => (
            <div key={product.name}>
              <div style={{ fontWeight: 600 }}>{product.name}</div>
              <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
                {product.description}
              </div>
            </div>
          ))}
          <div className="flex flex-col gap-1">
            {CONTACTS.map((contact) => (
              <div key={contact.url}>
                <span style={{ color: 'var(--text-secondary)' }}>{contact.label}：</span>
                <ExternalLink href={contact.url}>{contact.url}</ExternalLink>
              </div>
            ))}
          </div>
        </div>
      </Card>
    </div>
  );
}
