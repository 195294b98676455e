// Upload: every value read from the device again, with the counts.
import {el, replace} from './dom.js';

export function uploadView(app) {
  const {t} = app;
  const result = el('div', {class: 'upload-result', 'aria-live': 'polite'});
  const start = el('button', {type: 'button', class: 'primary', id: 'upload-start', onclick: upload}, t('uploadStart'));
  const node = el('section', {class: 'upload-view'},
    el('h1', {}, t('upload')),
    el('p', {}, t('uploadExplain')),
    el('div', {class: 'toolbar'}, start),
    result);

  async function upload() {
    start.disabled = true;
    replace(result, el('p', {class: 'busy'}, el('span', {class: 'spinner', 'aria-hidden': 'true'}), t('uploading')),
      el('progress', {'aria-label': t('uploading')}));
    try {
      const counts = await app.runs.watch(app.api.post('/upload'));
      replace(result, el('p', {id: 'upload-counts'}, t('uploaded', counts.read, counts.items, counts.skipped)));
      app.refreshState();
    } catch (error) {
      replace(result, el('p', {class: 'error'}, error.message));
    } finally {
      start.disabled = false;
    }
  }

  app.setTitle(t('upload'));
  return {node, dispose() {}};
}
