import { Button, Result } from 'antd';
import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Props {
  children: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
}

// Catches a page's render error so the frame around it stays usable.
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: undefined, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[ErrorBoundary] 页面渲染异常:', error, info.componentStack);
  }

  private reset = () => this.setState({ error: undefined, failed: false });

  private home = () => {
    window.location.hash = '#/';
    this.reset();
  };

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    const { error } = this.state;
    const text = error instanceof Error && error.message ? error.message : '未知错误';
    return (
      <Result
        status="error"
        title="页面出错了"
        subTitle={text}
        extra={[
          <Button key="retry" type="primary" onClick={this.reset}>
            重试
          </Button>,
          <Button key="home" onClick={this.home}>
            回到首页
          </Button>,
        ]}
      />
    );
  }
}
