import { Select, Typography } from 'antd';
import type { ColumnsType } from 'antd/es/table';
import { Copy, ExternalLink, Eye, FileText, Tag as TagIcon } from 'lucide-react';
import { useCallback, useState } from 'react';
import { useNavigate } from 'react-router';
import { openProductPage } from '../components/ExternalLink';
import { FigureTable } from '../components/FigureTable';
import { useRowContextMenu, type RowMenuItem } from '../components/RowContextMenu';
import { SearchBox } from '../components/SearchBox';
import { copyText } from '../lib/copy';
import { price } from '../lib/currency';
import { grouped, rate } from '../lib/format';
import { storeChoices } from '../lib/stores';
import { useReload, type LoadOptions } from '../lib/useReload';
import { useSliced } from '../lib/useSliced';
import { useTablePage, WIDE_TABLE } from '../lib/useTablePage';
import { useStoreScope } from '../lib/useStoreScope';
import { productApi, type Product } from '../services/api';
import { HealthTag, ImagePlaceholder } from './products/parts';
import {
  acosTone,
  bsrText,
  detailPath,
  HEALTH_FILTERS,
  inventoryTone,
  earlyRowsFinal,
  pickProductsTask,
  PRODUCT_SORTS,
  productName,
  productStatsTask,
  profitTone,
  ratingText,
  returnRateTone,
  sortOrderTask,
  toneColor,
  type ProductSort,
  type ProductStats,
} from './products/productLogic';

const EMPTY_TEXT = '暂无商品，需接入店铺并同步（SP-API，待 T44）';
const PAGE_SIZE = 20;
const NO_STATS: ProductStats = { asinCount: 0, skuCount: 0, buyBoxPercent: 0, abnormal: 0 };

const COLUMNS: ColumnsType<Product> = [
  {
    title: '商品',
    key: 'product',
    render: (_, product) => (
      <div className="flex items-center gap-2">
        <ImagePlaceholder size={40} />
        <div className="min-w-0">
          <Typography.Text ellipsis style={{ maxWidth: 220, fontWeight: 500, display: 'block' }} data-testid="product-name">
            {productName(product)}
          </Typography.Text>
          <div className="text-xs" style={{ color: 'var(--text-secondary)' }}>
            {product.asin} · {product.sku}
          </div>
        </div>
      </div>
    ),
  },
  { title: '价格', key: 'price', render: (_, product) => price(product.price, product.currency) },
  {
    title: '可售',
    dataIndex: 'inventory',
    render: (value: number | null) => (
      <span style={{ color: toneColor(inventoryTone(value)) }}>{value === null ? '—' : grouped(value, 0)}</span>
    ),
  },
  {
    title: '30天销量',
    dataIndex: 'unitsSold',
    render: (value: number | null) => (value === null ? '—' : <strong>{grouped(value, 0)}</strong>),
  },
  { title: 'BSR', dataIndex: 'bsr', render: (value: number | null) => bsrText(value) },
  { title: '评分', dataIndex: 'rating', render: (value: number | null) => ratingText(value) },
  {
    title: '退货率',
    dataIndex: 'returnRate',
    render: (value: number | null) => <span style={{ color: toneColor(returnRateTone(value)) }}>{rate(value)}</span>,
  },
  {
    title: 'ACOS',
    dataIndex: 'acos',
    render: (value: number | null) => <span style={{ color: toneColor(acosTone(value)) }}>{rate(value)}</span>,
  },
  {
    title: '单品利润',
    dataIndex: 'unitProfit',
    render: (value: number | null, product) => (
      <span style={{ color: toneColor(profitTone(value)) }}>{price(value, product.currency)}</span>
    ),
  },
  // Kept in view at the right edge while a narrow window scrolls the table sideways.
  { title: '状态', dataIndex: 'listingHealth', fixed: 'right', render: (health: string) => <HealthTag health={health} /> },
];

export default function Products() {
  const navigate = useNavigate();
  const { stores, choice, setChoice, storeId } = useStoreScope();
  const {
    data: products,
    settled,
    loading,
    early,
  } = useReload<Product[], Product>(
    [],
    useCallback((arriving: LoadOptions<Product>) => productApi.list(storeId, arriving), [storeId]),
    { earlyCount: PAGE_SIZE },
  );
  const [search, setSearch] = useState('');
  const [health, setHealth] = useState('all');
  const [sort, setSort] = useState<ProductSort>('sales');

  // Figures, order and filter over the whole answer run in slices and are kept per answer.
  const answer = settled ? products : undefined;
  const stats = useSliced(answer, 'stats', productStatsTask);
  const order = useSliced(answer, `order:${sort}`, (all) => sortOrderTask(all, sort));
  const shown = useSliced(order, `pick:${health}:${search}`, (positions) =>
    pickProductsTask(products, positions, search, health),
  );
  const figures = stats ?? NO_STATS;
  const page = useTablePage(shown, {
    pageSize: PAGE_SIZE,
    total: (total) => `共 ${total} 个 SKU`,
    resetKey: JSON.stringify([storeId, search, health, sort]),
    early: earlyRowsFinal(early, { search, health, sort }) ? early : undefined,
    loading,
    emptyText: EMPTY_TEXT,
  });

  const openStorefront = (product: Product) => {
    openProductPage(product.asin, product.storeId, stores, '无法打开链接，请手动复制 ASIN 到浏览器');
  };

  const rowMenu = useRowContextMenu<Product>(
    useCallback(
      (product: Product): RowMenuItem[] => [
        { key: 'detail', label: '查看 360° 详情', icon: <Eye size={14} /> },
        { key: 'copy-asin', label: '复制 ASIN', icon: <Copy size={14} /> },
        { key: 'copy-sku', label: '复制 SKU', icon: <TagIcon size={14} /> },
        ...(product.title ? [{ key: 'copy-title', label: '复制标题', icon: <FileText size={14} /> }] : []),
        { type: 'divider' },
        { key: 'storefront', label: '在亚马逊查看', icon: <ExternalLink size={14} /> },
      ],
      [],
    ),
    (key, product) => {
      if (key === 'detail') void navigate(detailPath(product));
      else if (key === 'copy-asin') void copyText(product.asin, 'ASIN');
      else if (key === 'copy-sku') void copyText(product.sku, 'SKU');
      else if (key === 'copy-title' && product.title) void copyText(product.title, '标题');
      else if (key === 'storefront') openStorefront(product);
    },
  );

  return (
    <div className="flex flex-col gap-4" data-testid="products-page">
      <div className="flex items-start justify-between gap-4">
        <div>
          <Typography.Title level={3} style={{ margin: 0 }}>
            商品中心
          </Typography.Title>
          <div className="mt-1" style={{ color: 'var(--text-secondary)' }}>
            所有 ASIN/SKU 商品主数据 + 销量/库存/广告/利润/健康一览，点商品下钻 360° 详情
          </div>
        </div>
        <Select
          id="products-store"
          style={{ minWidth: 180 }}
          value={choice}
          onChange={setChoice}
          options={storeChoices(stores)}
        />
      </div>

      <FigureTable<Product>
        figures={[
          { title: '在售 ASIN', testId: 'stat-asin', value: grouped(figures.asinCount, 0), pending: !stats },
          { title: '在售 SKU', testId: 'stat-sku', value: grouped(figures.skuCount, 0), pending: !stats },
          { title: 'Buy Box 占有', testId: 'stat-buybox', value: <>{figures.buyBoxPercent}%</>, pending: !stats },
          {
            title: 'Listing 异常',
            testId: 'stat-abnormal',
            value: grouped(figures.abnormal, 0),
            color: figures.abnormal > 0 ? 'var(--danger-text)' : undefined,
            pending: !stats,
          },
        ]}
        figureSize={22}
        toolbar={
          <>
            <SearchBox placeholder="搜索 标题 / ASIN / SKU" style={{ width: 260 }} onSearch={setSearch} />
            <Select style={{ minWidth: 120 }} value={health} onChange={setHealth} options={HEALTH_FILTERS} />
            <Select<ProductSort> style={{ minWidth: 120 }} value={sort} onChange={setSort} options={PRODUCT_SORTS} />
          </>
        }
        testId="products-table"
        table={{
          rowKey: 'id',
          columns: COLUMNS,
          dataSource: page.dataSource,
          loading: page.loading,
          pagination: page.pagination,
          footer: page.footer,
          onRow: (product) => ({
            onClick: () => void navigate(detailPath(product)),
            onContextMenu: (event) => rowMenu.open(event, product),
            style: { cursor: 'pointer' },
          }),
          locale: page.locale,
          size: 'middle',
          scroll: WIDE_TABLE,
        }}
        menu={rowMenu.menu}
      />
    </div>
  );
}
