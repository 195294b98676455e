// The device's status, read at the dynamic interval: every bit set, or that none is.
import {el, replace} from './dom.js';

export function statusView(app) {
  const {t} = app;
  const summary = el('p', {class: 'status-summary'});
  const bits = el('div', {id: 'status-bits', 'aria-live': 'polite'});
  const node = el('section', {class: 'status-view'},
    el('h1', {}, t('status')),
    el('div', {class: 'toolbar'}, el('button', {type: 'button', onclick: () => load()}, t('readNow'))),
    summary, bits);
  let disposed = false;

  async function load() {
    if (!app.state?.connected) return;
    let status;
    try {
      status = await app.api.get('/status');
    } catch (error) {
      if (error.status !== 409) app.reportError(error);
      return;
    }
    if (disposed) return;
    summary.textContent = [status.header?.status, status.header?.access].filter(Boolean).join(' · ');
    const set = status.bits ?? [];
    replace(bits, set.length
      ? el('ul', {class: 'status-bits'}, set.map((bit) => el('li', {}, el('strong', {}, bit.label ?? ''), ' ', bit.text ?? '')))
      : el('p', {class: 'status-none'}, t('noStatusBit')));
  }

  app.setTitle(t('status'));
  load();
  const cancel = app.repeat('dynamic', load);
  return {node, dispose() { disposed = true; cancel(); }};
}
