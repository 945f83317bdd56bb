import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';
import { assetTable } from './scripts/assetTable';

export default defineConfig({
  base: '/',
  plugins: [tailwindcss(), assetTable()],
  esbuild: { jsx: 'automatic' },
  server: { port: 1450, strictPort: true },
  build: {
    outDir: process.env.ORVANTA_UI_OUT_DIR ?? 'dist',
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 2000,
    rollupOptions: {
      onwarn(warning, warn) {
        // The kit marks its modules "use client"; that directive means nothing in this bundle.
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE') return;
        warn(warning);
      },
      output: {
        // The component kit, the view library and the icon set get chunks of their own.
        manualChunks: {
          antd: ['antd'],
          react: ['react', 'react-dom', 'react-router'],
          icons: ['lucide-react'],
        },
      },
    },
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.ts', 'scripts/**/*.test.ts'],
    // The stylesheet's text reaches the tests: the kit's palette is read from it.
    css: { include: [/\/src\/index\.css\b/] },
  },
});
