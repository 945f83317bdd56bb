import { describe, expect, it } from 'vitest';
import { errorMessage, parseError } from './errors';

describe('errorMessage', () => {
  it.each([
    ['a payload object', { code: 'NOT_FOUND', message: "未找到: 配置项 'x' 不存在" }, "未找到: 配置项 'x' 不存在"],
    ['a shell text', 'Command nope not found', 'Command nope not found'],
    ['a payload as JSON text', '{"code":"INVALID_INPUT","message":"参数无效: 名称"}', '参数无效: 名称'],
    ['an object without code', { message: 'x' }, '[object Object]'],
    ['a payload with an empty message', { code: 'X', message: '' }, '[object Object]'],
    ['JSON that is no payload', '[1,2]', '[1,2]'],
    ['a number', 42, '42'],
  ])('%s', (_, rejection, expected) => {
    expect(errorMessage(rejection)).toBe(expected);
  });

  it('marks texts that are no payload as UNKNOWN', () => {
    expect(parseError('boom')).toEqual({ code: 'UNKNOWN', message: 'boom' });
  });
});
