// Vendor pages and the example values shown in the credential forms.
export const SELLER_CENTRAL_URL = 'https://sellercentral.amazon.com/';
export const DOC_REGISTER_URL =
  'https://developer-docs.amazon.com/sp-api/docs/registering-as-a-developer';
export const DOC_CREATE_APP_URL =
  'https://developer-docs.amazon.com/sp-api/docs/registering-your-application';
export const DOC_SELF_AUTH_URL =
  'https://developer-docs.amazon.com/sp-api/docs/self-authorization';

export const EXAMPLE_STORE_NAME = '如 美国站-家居旗舰店';
export const EXAMPLE_CLIENT_ID = 'amzn1.application-oa2-client.8f2c…';
export const EXAMPLE_CLIENT_SECRET = 'amzn1.oa2-cs.v1.3b7e…';
export const EXAMPLE_REFRESH_TOKEN = 'Atzr|IwEBI…';
export const PLACEHOLDER_CLIENT_ID = 'amzn1.application-oa2-client.…';
export const PLACEHOLDER_CLIENT_SECRET = 'amzn1.oa2-cs.v1.…';
export const PLACEHOLDER_REFRESH_TOKEN = 'Atzr|…';
