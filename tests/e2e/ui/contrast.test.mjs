// Text contrast as the real window draws it, in both themes, against the
// demonstration data: coloured texts and tags, the selected menu entry, the
// version pill, the freshness chips and empty states.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PageDriver } from './page.mjs';

let driver;
const page = (body) => driver.page(body);
const waitPage = (body, predicate, timeoutMs) => driver.waitPage(body, predicate, timeoutMs);

// Page helper: the WCAG contrast of an element's text against what lies behind
// it (its own and its ancestors' backgrounds laid over one another).
const CONTRAST = `
const rgba = (text) => { const m = text.match(/[\\d.]+/g).map(Number); return [m[0], m[1], m[2], m.length > 3 ? m[3] : 1]; };
const lum = ([r, g, b]) => { const f = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b); };
const behind = (el) => { const layers = [];
  for (let e = el; e; e = e.parentElement) { const c = rgba(getComputedStyle(e).backgroundColor); if (c[3] > 0) layers.push(c); if (c[3] === 1) break; }
  let colour = [255, 255, 255];
  for (const [r, g, b, a] of layers.reverse()) colour = [r * a + colour[0] * (1 - a), g * a + colour[1] * (1 - a), b * a + colour[2] * (1 - a)];
  return colour; };
const contrast = (el) => { const [r, g, b, a] = rgba(getComputedStyle(el).color); const bg = behind(el);
  const fg = [r * a + bg[0] * (1 - a), g * a + bg[1] * (1 - a), b * a + bg[2] * (1 - a)];
  const [hi, lo] = [lum(fg), lum(bg)].sort((x, y) => y - x); return Math.round(((hi + 0.05) / (lo + 0.05)) * 100) / 100; };
`;

// Every element matching `selector` whose own text is `text` (or any text when absent), with its contrast.
const measure = (selector, text) => `${CONTRAST}
  return [...document.querySelectorAll(${JSON.stringify(selector)})]
    .filter((el) => T.visible(el) && (${JSON.stringify(text ?? null)} === null || el.textContent.trim() === ${JSON.stringify(text ?? '')}))
    .map((el) => [el.textContent.trim().slice(0, 20), contrast(el)]);`;

async function setTheme(theme) {
  await waitPage(
    `if (document.documentElement.dataset.theme !== ${JSON.stringify(theme)}) T.click("[data-testid=theme-button]");
     return document.documentElement.dataset.theme;`,
    (t) => t === theme,
  );
  // Colours are read once the theme's transitions have run: a busy machine can
  // otherwise catch a colour half-way between the two themes.
  await waitPage(
    'return document.getAnimations().filter((a) => a.playState === "running").length;',
    (n) => n === 0,
  );
}

before(async () => {
  driver = await PageDriver.startSeeded();
  await driver.resize(1280, 800);
});

after(async () => {
  await driver?.endSeeded();
});

for (const theme of ['light', 'dark']) {
  test(`${theme}: coloured texts, tags, the selected entry, the version pill, chips and empty states reach 4.5:1`, async () => {
    await setTheme(theme);
    await driver.navigate('#/');
    await waitPage('return document.querySelectorAll("[data-testid=freshness-chip]").length;', (n) => n > 0);
    const found = [];
    const look = async (where, selector, text) => {
      const list = await page(measure(selector, text));
      assert.ok(list.length > 0, `${where}: nothing matches ${selector} ${text ?? ''}`);
      for (const [shown, ratio] of list) found.push([where, shown, ratio]);
    };
    await look('pending figure', 'main span', '待同步');
    await look('freshness chip', '[data-testid=freshness-chip] > span');
    await look('store tag', 'main .ant-tag', '正常');
    await look('empty state', 'main .ant-empty-description');
    await look('selected menu entry', '[data-tour=sidebar] .ant-menu-item-selected .ant-menu-title-content');
    await look('version pill', '[data-testid=version-pill]');

    await driver.navigate('#/products');
    await waitPage('return document.querySelectorAll("[data-testid=health-tag]").length;', (n) => n > 0);
    for (const label of ['在售', '不活跃']) {
      const list = await page(measure('[data-testid=health-tag]', label));
      for (const [shown, ratio] of list) found.push(['health tag', shown, ratio]);
    }
    const low = found.filter(([, , ratio]) => ratio < 4.5);
    assert.deepEqual(low, [], JSON.stringify(found));
    await driver.screenshot(`contrast-${theme}`);
  });
}
