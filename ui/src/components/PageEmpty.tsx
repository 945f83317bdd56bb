import { Empty } from 'antd';

// Stand-in for a page that is not built yet.
export default function PageEmpty() {
  return (
    <div className="flex min-h-[240px] items-center justify-center">
      <Empty />
    </div>
  );
}
