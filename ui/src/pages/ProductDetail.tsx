import { Button, Card, Empty, Progress, Spin, Typography } from 'antd';
import { AlertTriangle, ArrowLeft, CheckCircle2, Sparkles } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { useNavigate, useParams, useSearchParams } from 'react-router';
import { LinkButton } from '../components/LinkButton';
import { price } from '../lib/currency';
import { rate } from '../lib/format';
import { toast } from '../lib/toast';
import { productApi, type Product } from '../services/api';
import { HealthTag, ImagePlaceholder } from './products/parts';
import {
  bsrText,
  daysOfCover,
  healthView,
  inventoryTone,
  productName,
  profitTone,
  ratingPercent,
  ratingText,
  toneColor,
} from './products/productLogic';

type View = { kind: 'loading' } | { kind: 'missing' } | { kind: 'found'; product: Product };

function SmallCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Card size="small">
      <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
        {title}
      </div>
      <div className="mt-1" style={{ fontSize: 20, fontWeight: 600 }}>
        {children}
      </div>
    </Card>
  );
}

function Figure({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between py-1">
      <span style={{ color: 'var(--text-secondary)' }}>{label}</span>
      <span>{children}</span>
    </div>
  );
}

function Muted({ children }: { children: ReactNode }) {
  return (
    <div className="mt-2 text-xs" style={{ color: 'var(--text-muted)' }}>
      {children}
    </div>
  );
}

export default function ProductDetail() {
  const navigate = useNavigate();
  const asin = useParams().asin ?? '';
  const [query] = useSearchParams();
  const storeId = query.get('store') ?? '';
  const [view, setView] = useState<View>({ kind: 'loading' });

  useEffect(() => {
    if (!asin || !storeId) {
      setView({ kind: 'missing' });
      return;
    }
    let alive = true;
    setView({ kind: 'loading' });
    // Shown below only while this product is still the one on screen.
    productApi.get(storeId, asin, { quiet: true })
      .then((product) => alive && setView(product ? { kind: 'found', product } : { kind: 'missing' }))
      .catch((error) => {
        if (!alive) return;
        toast.failure(error);
        setView({ kind: 'missing' });
      });
    return () => {
      alive = false;
    };
  }, [asin, storeId]);

  const back = (
    <div>
      <Button type="link" icon={<ArrowLeft size={14} />} style={{ paddingInline: 0 }} onClick={() => void navigate('/products')}>
        返回商品中心
      </Button>
    </div>
  );

  if (view.kind === 'loading') {
    return (
      <div className="flex min-h-[320px] items-center justify-center" data-testid="product-detail-loading">
        <Spin />
      </div>
    );
  }

  if (view.kind === 'missing') {
    return (
      <div className="flex flex-col gap-4" data-testid="product-detail-missing">
        {back}
        <Empty description={`未找到商品 ${asin}（需接入店铺并同步数据）`} />
      </div>
    );
  }

  const { product } = view;
  const health = healthView(product.listingHealth);
  const good = product.listingHealth === 'good';

  return (
    <div className="flex flex-col gap-4" data-testid="product-detail-page">
      {back}

      <Card size="small">
        <div className="flex items-center gap-4">
          <ImagePlaceholder size={64} />
          <div className="min-w-0 flex-1">
            <div className="flex items-center gap-2">
              <Typography.Title level={4} style={{ margin: 0 }} data-testid="product-detail-title">
                {productName(product)}
              </Typography.Title>
              <HealthTag health={product.listingHealth} />
            </div>
            <div className="mt-1" style={{ color: 'var(--text-secondary)' }} data-testid="product-detail-line">
              ASIN {product.asin} · SKU {product.sku} · 售价 {price(product.price, product.currency)}
            </div>
          </div>
          <div className="flex gap-2">
            <Button onClick={() => toast.info('Listing 直链待接入')}>看 Listing</Button>
            <Button type="primary" icon={<Sparkles size={14} />} onClick={() => void navigate('/listing')}>
              AI 优化
            </Button>
          </div>
        </div>
      </Card>

      <div className="grid grid-cols-6 gap-4" data-testid="product-detail-cards">
        <SmallCard title="30天销量">{product.unitsSold ?? '—'}</SmallCard>
        <SmallCard title="单品利润">
          <span style={{ color: toneColor(profitTone(product.unitProfit)) }}>{price(product.unitProfit, product.currency)}</span>
        </SmallCard>
        <SmallCard title="ACOS">{rate(product.acos)}</SmallCard>
        <SmallCard title="BSR">{bsrText(product.bsr)}</SmallCard>
        <SmallCard title="评分">{ratingText(product.rating)}</SmallCard>
        <SmallCard title="可售">
          <span style={{ color: toneColor(inventoryTone(product.inventory)) }}>{product.inventory ?? '—'}</span>
        </SmallCard>
      </div>

      <div className="grid grid-cols-3 gap-4">
        <Card size="small" title="销量 / 销售额趋势（近 30 天）" className="col-span-2">
          <Empty description="暂无趋势数据（待同步 · T44）" />
        </Card>
        <Card size="small" title="单件利润构成">
          <div style={{ color: 'var(--text-secondary)' }}>费用明细待结算同步（当前仅聚合单品利润）</div>
        </Card>
      </div>

      <div className="grid grid-cols-3 gap-4">
        <Card
          size="small"
          title="广告表现"
          extra={<LinkButton onClick={() => void navigate('/ppc')}>去 PPC ›</LinkButton>}
        >
          <Figure label="ACOS">{rate(product.acos)}</Figure>
          <Figure label="广告占比">—</Figure>
          <Muted>搜索词表现待广告同步（T35）</Muted>
        </Card>
        <Card
          size="small"
          title="库存 / 补货"
          extra={<LinkButton onClick={() => void navigate('/inventory')}>去补货 ›</LinkButton>}
        >
          <Figure label="可售">
            <span style={{ color: toneColor(inventoryTone(product.inventory)) }}>{product.inventory ?? '—'}</span>
          </Figure>
          <Figure label="可售天数">{daysOfCover(product.inventory, product.unitsSold)}</Figure>
          <Figure label="建议补货">
            <span style={{ color: 'var(--text-muted)' }}>待预测（T39）</span>
          </Figure>
        </Card>
        <Card size="small" title="评价 & Listing 健康">
          <Figure label="评分">{ratingText(product.rating, ' ')}</Figure>
          <Progress percent={ratingPercent(product.rating)} size="small" showInfo={false} />
          <div className="mt-2 flex items-center gap-1">
            <span>Listing 健康：</span>
            <span
              className="inline-flex items-center gap-1"
              style={{ color: good ? 'var(--success-text)' : 'var(--warning-text)' }}
              data-testid="product-detail-health"
            >
              {good ? <CheckCircle2 size={14} /> : <AlertTriangle size={14} />}
              {health.label}
            </span>
          </div>
          <Muted> 评价分布 / 差评告警待评价同步（T48）</Muted>
        </Card>
      </div>
    </div>
  );
}
