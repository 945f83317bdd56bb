// The body of a list page: a row of four figure cards over a card holding a
// toolbar, the table and the table's row menu.
import { Card, Table, type TableProps } from 'antd';
import type { ReactNode } from 'react';
import { StatCard } from './StatCard';

export interface Figure {
  title: string;
  value: ReactNode;
  // Test id of the value element.
  testId?: string;
  // Colour of the value; the text colour when absent.
  color?: string;
  // The value is not known yet.
  pending?: boolean;
}

interface FigureTableProps<T> {
  figures: readonly Figure[];
  // Font size of the figure values in pixels; the cards' own when absent.
  figureSize?: number;
  // The search box, filters and buttons above the table.
  toolbar: ReactNode;
  // Test id of the table.
  testId: string;
  table: TableProps<T>;
  // The table's row menu, drawn after it.
  menu?: ReactNode;
}

export function FigureTable<T extends object>({ figures, figureSize, toolbar, testId, table, menu }: FigureTableProps<T>) {
  return (
    <>
      <div className="grid grid-cols-4 gap-4">
        {figures.map((figure) => (
          <StatCard
            key={figure.title}
            title={figure.title}
            testId={figure.testId}
            color={figure.color}
            size={figureSize}
            pending={figure.pending}
          >
            {figure.value}
          </StatCard>
        ))}
      </div>
      <Card size="small">
        <div className="mb-3 flex flex-wrap items-center gap-2">{toolbar}</div>
        <Table<T> data-testid={testId} {...table} />
        {menu}
      </Card>
    </>
  );
}
