// A report to print: a menu's whole tree with the values as the device has
// them, the device's identity, the date, and a place to sign. The print style
// sheet leaves only the report on the page.
import {el, readable} from './dom.js';
import {deviceIdText} from './header.js';

function heading(depth, text) {
  return el(`h${Math.min(6, depth)}`, {}, text);
}

function section(t, item, depth) {
  const parts = [];
  let rows = [];
  const flush = () => {
    if (rows.length) {
      parts.push(el('table', {class: 'values'},
        el('thead', {}, el('tr', {}, el('th', {scope: 'col'}, t('parameter')), el('th', {scope: 'col'}, t('value')))),
        el('tbody', {}, rows)));
    }
    rows = [];
  };
  for (const child of item.items ?? []) {
    if (child.hidden) continue;
    if (child.kind === 'variable') {
      rows.push(el('tr', {}, el('th', {scope: 'row'}, child.label ?? child.name), el('td', {}, child.value ?? '')));
    } else if (child.kind === 'menu') {
      flush();
      const inner = section(t, child, depth + 1);
      if (inner) parts.push(el('section', {class: 'report-section'}, heading(depth + 1, child.label ?? child.name), inner));
    }
  }
  flush();
  return parts.length ? parts : null;
}

export function reportView(app, menuName) {
  const {t} = app;
  const body = el('div', {class: 'report-body'}, el('p', {class: 'busy'}, el('span', {class: 'spinner', 'aria-hidden': 'true'}), t('loading')));
  const node = el('section', {class: 'report-view'},
    el('div', {class: 'toolbar no-print'},
      el('button', {type: 'button', class: 'primary', id: 'report-print', onclick: () => window.print()}, t('print'))),
    body);
  let disposed = false;

  async function load() {
    let report;
    try {
      report = await app.api.get('/report', {menu: menuName});
    } catch (error) {
      body.replaceChildren(el('p', {class: 'error'}, error.message));
      return;
    }
    if (disposed) return;
    const identity = report.identity ?? {};
    const date = new Date(report.date);
    const dateText = Number.isNaN(date.getTime()) ? String(report.date ?? '') : date.toLocaleString(app.lang);
    const title = readable(report.label, t('reportTitle'));
    app.setTitle(title);
    body.replaceChildren(el('article', {class: 'report', id: 'report'},
      el('header', {},
        el('h1', {}, title),
        el('table', {class: 'identity'}, el('tbody', {},
          [[t('tag'), identity.tag], [t('deviceId'), deviceIdText(identity.deviceId)],
            [t('manufacturer'), identity.manufacturer], [t('deviceType'), identity.deviceType], [t('date'), dateText]]
            .map(([term, text]) => el('tr', {}, el('th', {scope: 'row'}, term), el('td', {}, text ?? '—')))))),
      section(t, report.tree ?? {}, 1),
      el('section', {class: 'signature'},
        el('h2', {}, t('signatures')),
        el('div', {class: 'sign-lines'},
          [t('signName'), t('date'), t('signature')].map((text) =>
            el('div', {class: 'sign-line'}, el('span', {class: 'line'}), el('span', {}, text)))))));
  }

  load();
  return {node, dispose() { disposed = true; }};
}
