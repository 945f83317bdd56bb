// The component kit's theme for the effective theme.
import { theme, type ThemeConfig } from 'antd';
import { PALETTES, type EffectiveTheme } from './theme';

export function kitTheme(effective: EffectiveTheme): ThemeConfig {
  const p = PALETTES[effective];
  return {
    algorithm: effective === 'dark' ? theme.darkAlgorithm : theme.defaultAlgorithm,
    token: {
      colorPrimary: p.primary,
      colorInfo: p.primary,
      colorSuccess: p.success,
      colorWarning: p.warning,
      colorError: p.error,
      // Text in these colours (typography, alerts, messages) takes the readable shade.
      colorSuccessText: p.successText,
      colorWarningText: p.warningText,
      colorErrorText: p.errorText,
      // Links are text: the readable shade (the dark algorithm derives its
      // link colour from this one, still at least 4.5:1 on the cards), and
      // under the pointer or pressed a readable shade too, not the algorithm's.
      colorLink: p.accentText,
      colorLinkHover: p.accentTextHover,
      colorLinkActive: p.accentText,
      // Placeholders are read before anything is typed: the muted text colour,
      // not the kit's faint grey.
      colorTextPlaceholder: p.textTertiary,
      colorBgContainer: p.container,
      colorBgElevated: p.elevated,
      colorBgLayout: p.layout,
      colorText: p.text,
      colorTextSecondary: p.textSecondary,
      colorTextTertiary: p.textTertiary,
      colorBorder: p.border,
      colorBorderSecondary: p.borderSecondary,
      borderRadius: 6,
      borderRadiusSM: 3,
      borderRadiusLG: 8,
      fontSize: 13,
      controlHeight: 32,
      controlHeightSM: 24,
      controlHeightLG: 40,
    },
    components: {
      // The primary button's fill is the strong shade, under white text. A
      // link button's text is the readable shade itself (the dark algorithm's
      // derived link colour falls under 4.5:1 on the accent's soft fill), as is
      // a default button's text under the pointer. A danger button draws its
      // text (outlined) or its fill (solid, under the text colour made for it)
      // in the danger text shade.
      Button: {
        borderRadius: 6,
        colorPrimary: p.accentStrong,
        colorPrimaryHover: p.accentStrongHover,
        colorPrimaryActive: p.accentStrong,
        colorLink: p.accentText,
        defaultHoverColor: p.accentText,
        defaultActiveColor: p.accentText,
        colorError: p.errorText,
        colorErrorHover: p.errorTextHover,
        colorErrorActive: p.errorText,
        dangerColor: p.onError,
      },
      // A danger menu entry: its text in the danger text shade, and under the
      // pointer that shade as the fill under the text colour made for it. The
      // selected entry's text (the kit's primary colour otherwise) reads on
      // its soft accent fill at rest and under the pointer.
      Dropdown: { colorError: p.errorText, colorTextLightSolid: p.onError, colorPrimary: p.accentTextSelected },
      // Field messages are text.
      Form: { colorError: p.errorText, colorWarning: p.warningText },
      Input: { borderRadius: 6 },
      Select: { borderRadius: 6 },
      // The table's empty text is drawn in the "disabled" grey: the muted text colour instead.
      Table: { borderRadius: 6, colorTextDisabled: p.textTertiary },
      // The selected tab, a tab under the pointer and the current page read as
      // text in the accent's readable shade.
      Tabs: { itemSelectedColor: p.accentText, itemActiveColor: p.accentText, itemHoverColor: p.accentText },
      Pagination: { itemActiveColor: p.accentText, itemActiveColorHover: p.accentText },
      Modal: { borderRadiusLG: 12 },
      Tooltip: { colorBgSpotlight: p.tooltipBg, colorTextLightSolid: p.tooltipText },
      // The selected entry's text on its soft accent fill.
      Menu: { itemSelectedColor: p.accentText },
      // A status tag draws its text in the status colour over the colour's
      // soft fill and border: the text takes the readable shade, the fill
      // and the border keep the palette's colour.
      Tag: { colorSuccess: p.successText, colorWarning: p.warningText, colorError: p.errorText, colorInfo: p.accentText },
    },
  };
}
