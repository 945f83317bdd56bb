// The store table's empty state: load the demo data or add a real store.
import { Button, Empty } from 'antd';
import { useAction } from '../../lib/useAction';
import { demoApi } from '../../services/api';

interface EmptyStoresProps {
  onSeeded: () => void;
  onAddStore: () => void;
}

export function EmptyStores({ onSeeded, onAddStore }: EmptyStoresProps) {
  const seeding = useAction(
    async () => {
      const summary = await demoApi.seed();
      onSeeded();
      return summary;
    },
    { success: (summary) => `已载入演示数据：${summary.stores} 店铺 · ${summary.products} 商品` },
  );

  return (
    <Empty
      image={Empty.PRESENTED_IMAGE_SIMPLE}
      description={
        <span>
          暂无授权店铺。接入真实店铺需亚马逊 SP-API 凭据；
          <br />
          想先体验？一键载入演示数据（3 店铺 + 商品 / 利润 / 库存 / 客服样例）
        </span>
      }
    >
      <div className="flex justify-center gap-2">
        <Button type="primary" loading={seeding.busy} onClick={() => void seeding.run()}>
          载入演示数据
        </Button>
        <Button onClick={onAddStore}>添加真实店铺</Button>
      </div>
    </Empty>
  );
}
