// Review alerts, buyer messages and their counters as the customer-service
// commands answer and accept them.

export type ReviewStatus = 'new' | 'handled' | 'ignored';

export interface ReviewAlert {
  id: string;
  storeId: string;
  asin: string | null;
  sku: string | null;
  rating: number;
  title: string | null;
  body: string | null;
  // Masked by the command before it is stored.
  reviewer: string | null;
  reviewDate: string | null;
  status: string;
  createdAt: string;
}

export interface ReviewAlertInput {
  storeId: string;
  asin?: string;
  sku?: string;
  rating: number;
  title?: string;
  body?: string;
  reviewer?: string;
  reviewDate?: string;
}

export interface BuyerMessage {
  id: string;
  storeId: string;
  orderId: string | null;
  // Masked by the command before it is stored.
  buyer: string | null;
  subject: string | null;
  body: string | null;
  aiDraft: string | null;
  reply: string | null;
  status: string;
  receivedAt: string | null;
  sentAt: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface BuyerMessageInput {
  id?: string;
  storeId: string;
  orderId?: string;
  buyer?: string;
  subject?: string;
  body?: string;
  receivedAt?: string;
}

export interface CustomerStats {
  negativeReviews: number;
  pendingMessages: number;
  repliedMessages: number;
}

// What an AI reply draft answers once the generator is connected.
export interface GeneratedReply {
  aiDraft?: string | null;
}
