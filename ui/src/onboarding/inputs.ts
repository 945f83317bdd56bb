// The command inputs the onboarding and store forms send.
import type { AddStoreAuthInput, Marketplace, Store, StoreInput } from '../services/types';

export interface AuthFormValues {
  displayName?: string;
  marketplaceId?: string;
  region?: string;
  currency?: string;
  groupId?: string | null;
  lwaClientId?: string;
  lwaClientSecret?: string;
  refreshToken?: string;
}

function text(value: string | null | undefined): string {
  return value ?? '';
}

// The wizard sends no group; the store center's dialog sends it unless empty.
export function buildAuthInput(values: AuthFormValues, withGroup: boolean): AddStoreAuthInput {
  const input: AddStoreAuthInput = {
    displayName: text(values.displayName),
    marketplaceId: text(values.marketplaceId),
    region: text(values.region),
    currency: text(values.currency),
    lwaClientId: text(values.lwaClientId),
    lwaClientSecret: text(values.lwaClientSecret),
    refreshToken: text(values.refreshToken),
  };
  if (withGroup && values.groupId) input.groupId = values.groupId;
  return input;
}

// Region and currency follow the chosen marketplace.
export function marketplaceFill(marketplaces: readonly Marketplace[], marketplaceId: string) {
  const found = marketplaces.find((m) => m.marketplaceId === marketplaceId);
  return found ? { region: found.region, currency: found.currency } : {};
}

export interface StoreEditValues {
  sellerId: string;
  marketplaceId: string;
  displayName: string;
  groupId?: string | null;
  currency: string;
  status: string;
}

export function storeEditValues(store: Store): StoreEditValues {
  return {
    sellerId: store.sellerId,
    marketplaceId: store.marketplaceId,
    displayName: store.displayName,
    groupId: store.groupId ?? undefined,
    currency: store.currency,
    status: store.status,
  };
}

// The update replaces the whole row, so the store's position goes with it;
// a cleared group is left out.
export function buildStoreUpdate(values: StoreEditValues, sortOrder: number): StoreInput {
  const input: StoreInput = {
    sellerId: values.sellerId,
    marketplaceId: values.marketplaceId,
    displayName: values.displayName,
    currency: values.currency,
    status: values.status,
    sortOrder,
  };
  if (values.groupId) input.groupId = values.groupId;
  return input;
}
