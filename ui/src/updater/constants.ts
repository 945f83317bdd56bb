// Settings of the update flow.

// Where a release can be downloaded by hand when installing an update fails.
export const RELEASE_PAGE_URL = 'https://dl.orvanta.halvorn.com/orvanta/';

// The header checks once shortly after it appears, then on this interval.
export const FIRST_CHECK_DELAY_MS = 5000;
export const CHECK_INTERVAL_MS = 1800 * 1000;
