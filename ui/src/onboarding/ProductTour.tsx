import { Tour, type TourProps } from 'antd';
import { useEffect } from 'react';

function target(name: string) {
  return () => document.querySelector<HTMLElement>(`[data-tour="${name}"]`) as HTMLElement;
}

const STEPS: TourProps['steps'] = [
  {
    title: '30 秒认识界面',
    description: 'Orvanta 把你所有亚马逊店铺的利润、广告、库存、评价聚到一屏。跟我快速过一遍关键入口。',
  },
  {
    title: '多店切换器',
    description: '在这里切换店铺：选某个店看单店明细，选「全部店铺」看跨店聚合对比。右侧还能按分组筛选。',
    target: target('store-switcher'),
  },
  {
    title: '14 个业务模块',
    description:
      '左侧导航就是全部能力：利润真相 / PPC 广告 / AI Listing / 库存补货 / 监控雷达 / 退货 / FBA 赔付 / 税务 / 评价客服…逐个点开探索。',
    target: target('sidebar'),
    // Beside the sidebar: above or below it the panel would leave the window
    // (the sidebar is as tall as the window) and cover the entries it names.
    placement: 'right',
  },
  {
    title: '全局日期范围',
    description: '一键切换今日 / 近 7 天 / 近 30 天，所有页面的统计口径随之联动。',
    target: target('date-range'),
  },
  {
    title: '随时找帮助',
    description: '点这里可以「重看本导览」或打开「接入亚马逊店铺向导」。准备好接入真实店铺时就从这进。',
    target: target('help'),
  },
];

// How many frames the tour's panel may take to show before its button is focused.
const FOCUS_FRAMES = 120;

export function ProductTour({ open, onClose }: { open: boolean; onClose: () => void }) {
  // The keyboard starts on the first step's own button, not somewhere behind the tour.
  useEffect(() => {
    if (!open) return;
    let frame = 0;
    let left = FOCUS_FRAMES;
    const focusStep = () => {
      const next = document.querySelector<HTMLElement>('.ant-tour .ant-tour-next-btn');
      if (next) next.focus();
      else if (--left > 0) frame = requestAnimationFrame(focusStep);
    };
    frame = requestAnimationFrame(focusStep);
    return () => cancelAnimationFrame(frame);
  }, [open]);
  return <Tour open={open} steps={STEPS} onClose={onClose} onFinish={onClose} />;
}
