// Monitor alerts and alert cases as the monitor commands answer them.

export interface MonitorAlert {
  id: string;
  storeId: string;
  alertType: string;
  severity: string;
  asin: string | null;
  title: string;
  detail: string | null;
  status: string;
  detectedAt: string;
}

export interface AlertCase {
  id: string;
  alertId: string;
  storeId: string;
  stage: string;
  assignee: string | null;
  dueDate: string | null;
  evidence: string | null;
  appealDraft: string | null;
  resolution: string | null;
  createdAt: string;
  updatedAt: string;
}
