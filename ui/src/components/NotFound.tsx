// The page for an address that leads nowhere, inside the frame, so the
// sidebar, the header and its window buttons stay.
import { Button, Result } from 'antd';
import { useLocation, useNavigate } from 'react-router';

export default function NotFound() {
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <div data-testid="not-found-page">
      <Result
        status="404"
        title="页面不存在"
        subTitle={`没有找到「${location.pathname}」对应的页面，它可能已移动或从未存在。`}
        extra={
          <Button type="primary" onClick={() => void navigate('/')}>
            回到首页
          </Button>
        }
      />
    </div>
  );
}
