import { describe, expect, it } from 'vitest';
import type { ListingDraft } from '../../services/records/listing';
import { compact } from '../../services/api';
import {
  clearedEditor,
  complianceInput,
  draftInput,
  draftMenuKeys,
  editorAfterGeneration,
  editorFromDraft,
  emptyEditor,
  nothingToCheck,
  parseCompliance,
  siteName,
  statusTag,
  submitBlocker,
  titleLength,
  titleWithinLimit,
  type ListingEditor,
} from './logic';

function draft(over: Partial<ListingDraft> = {}): ListingDraft {
  return {
    id: 'd1',
    storeId: 's1',
    productName: '保温杯',
    targetLocale: 'de-DE',
    competitorAsins: null,
    sellingPoints: null,
    targetKeywords: null,
    genTitle: null,
    genBullets: null,
    genSearchTerms: null,
    genDescription: null,
    complianceJson: null,
    status: 'draft',
    modelUsed: null,
    createdAt: '2025-01-01 10:00:00',
    updatedAt: '2025-01-01 10:00:00',
    ...over,
  };
}

function editor(over: Partial<ListingEditor> = {}): ListingEditor {
  return { ...emptyEditor(), storeId: 's1', ...over };
}

describe('title counter', () => {
  it.each([
    ['  abc  ', 3, true],
    ['', 0, true],
    ['\u3000标题\u3000', 2, true],
    ['a'.repeat(200), 200, true],
    [`${'a'.repeat(201)} `, 201, false],
    ['水'.repeat(201), 201, false],
    ['😀'.repeat(200), 200, true],
  ])('%j', (title, length, within) => {
    expect(titleLength(title)).toBe(length);
    expect(titleWithinLimit(title)).toBe(within);
  });
});

describe('vocabulary', () => {
  it.each([
    ['draft', '草稿', 'default'],
    ['generated', '待确认', 'blue'],
    ['confirmed', '已确认', 'cyan'],
    ['applied', '已应用', 'success'],
    ['archived', 'archived', 'default'],
  ])('status %s', (status, text, tone) => {
    expect(statusTag(status)).toEqual({ text, tone });
  });

  it('names the sites', () => {
    expect(siteName('en-US')).toBe('美国站');
    expect(siteName('fr-FR')).toBe('法国站');
    expect(siteName('it-IT')).toBe('it-IT');
  });
});

describe('draft input', () => {
  it('trims the product name and leaves blank optional texts out', () => {
    const input = draftInput(
      editor({
        productName: '  保温杯 600ml ',
        competitorAsins: ' B08X9K2L, B07QM2RT ',
        sellingPoints: '   ',
        targetKeywords: '',
        genTitle: ' Title ',
        genBullets: '\n a \n',
        genSearchTerms: ' ',
      }),
    );
    expect(compact({ ...input })).toEqual({
      storeId: 's1',
      productName: '保温杯 600ml',
      targetLocale: 'en-US',
      competitorAsins: 'B08X9K2L, B07QM2RT',
      genTitle: 'Title',
      genBullets: 'a',
    });
  });

  it('sends the loaded draft id, and none after clearing', () => {
    const loaded = editorFromDraft(editor(), draft({ id: 'd7', genTitle: 'T' }));
    expect(draftInput(loaded).id).toBe('d7');
    expect(draftInput(clearedEditor(loaded)).id).toBeUndefined();
    expect('id' in compact({ ...draftInput(clearedEditor(loaded)) })).toBe(false);
  });

  it.each([
    [{ storeId: undefined, productName: '' }, '请先选择应用到的店铺'],
    [{ storeId: undefined, productName: 'x' }, '请先选择应用到的店铺'],
    [{ storeId: 's1', productName: ' \u3000 ' }, '请填写产品名称'],
    [{ storeId: 's1', productName: 'x' }, null],
  ])('blocker of %j', (values, blocker) => {
    expect(submitBlocker(values)).toBe(blocker);
  });
});

describe('compliance input', () => {
  it('sends the title as typed, split bullets and keywords', () => {
    const input = complianceInput(
      editor({
        genTitle: ' Title ',
        genBullets: 'one \r\n\n  two\n',
        genSearchTerms: 'a b ',
        targetKeywords: ' bottle, ,Insulated ,',
        targetLocale: 'ja-JP',
      }),
    );
    expect(input).toEqual({
      title: ' Title ',
      bullets: ['one', 'two'],
      searchTerms: 'a b ',
      targetKeywords: ['bottle', 'Insulated'],
      targetLocale: 'ja-JP',
    });
  });

  it('sends an empty title with bullets only, and no search terms when empty', () => {
    const input = compact({ ...complianceInput(editor({ genBullets: 'x' })) });
    expect(input).toEqual({ title: '', bullets: ['x'], targetKeywords: [], targetLocale: 'en-US' });
  });

  it.each([
    [{ genTitle: '', genBullets: '' }, true],
    [{ genTitle: '  ', genBullets: '\n ' }, true],
    [{ genTitle: '', genBullets: 'x' }, false],
    [{ genTitle: 'x', genBullets: '' }, false],
  ])('nothing to check in %j: %s', (values, expected) => {
    expect(nothingToCheck(values)).toBe(expected);
  });

  it.each([
    [null, null],
    ['', null],
    ['not json', null],
    ['[1]', null],
    ['{"passed":true}', null],
    ['{"passed":true,"checks":[{"label":"违禁词"}]}', null],
  ])('parses %j as no result', (json, expected) => {
    expect(parseCompliance(json)).toBe(expected);
  });

  it('parses a stored result', () => {
    const json = '{"passed":false,"checks":[{"label":"违禁词","level":"fail","detail":"命中违禁/夸大词：#1"}]}';
    expect(parseCompliance(json)).toEqual({
      passed: false,
      checks: [{ label: '违禁词', level: 'fail', detail: '命中违禁/夸大词：#1' }],
    });
  });
});

describe('editor transitions', () => {
  it('loads a draft with absent texts as empty and keeps the store', () => {
    const before = editor({ storeId: 's9', genTitle: 'old', compliance: { passed: true, checks: [] } });
    const loaded = editorFromDraft(
      before,
      draft({
        sellingPoints: 'a\nb',
        genTitle: 'New',
        complianceJson: '{"passed":true,"checks":[{"label":"A+ 模块","level":"warn","detail":"x"}]}',
      }),
    );
    expect(loaded).toEqual({
      draftId: 'd1',
      storeId: 's9',
      productName: '保温杯',
      targetLocale: 'de-DE',
      competitorAsins: '',
      sellingPoints: 'a\nb',
      targetKeywords: '',
      genTitle: 'New',
      genBullets: '',
      genSearchTerms: '',
      compliance: { passed: true, checks: [{ label: 'A+ 模块', level: 'warn', detail: 'x' }] },
    });
    expect(editorFromDraft(loaded, draft()).compliance).toBeNull();
  });

  it('takes the generated copy and id, keeping the brief and the last check', () => {
    const compliance = { passed: true, checks: [] };
    const before = editor({ productName: 'p', genTitle: 'old', genSearchTerms: 'old', compliance });
    const after = editorAfterGeneration(before, draft({ id: 'g1', genTitle: 'T', genBullets: 'a\nb' }));
    expect(after).toEqual({ ...before, draftId: 'g1', genTitle: 'T', genBullets: 'a\nb', genSearchTerms: '' });
  });

  it('clears the generated copy but not the brief', () => {
    const before = editor({ draftId: 'd1', productName: 'p', sellingPoints: 's', genTitle: 't', genBullets: 'b', genSearchTerms: 'x', compliance: { passed: true, checks: [] } });
    expect(clearedEditor(before)).toEqual({ ...before, draftId: undefined, genTitle: '', genBullets: '', genSearchTerms: '', compliance: null });
  });
});

describe('draft menu', () => {
  it.each([
    [{ status: 'draft', genTitle: null }, ['load', null, 'copy-name']],
    [{ status: 'generated', genTitle: 'T' }, ['load', 'confirm', null, 'copy-name', 'copy-title']],
    [{ status: 'confirmed', genTitle: 'T' }, ['load', 'apply', null, 'copy-name', 'copy-title']],
    [{ status: 'applied', genTitle: 'T' }, ['load', null, 'copy-name', 'copy-title']],
  ])('%j', (values, keys) => {
    expect(draftMenuKeys(values)).toEqual(keys);
  });
});
