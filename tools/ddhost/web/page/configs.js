// Configurations kept in the store: save the device's values, list them,
// compare two (or one with the device), and put one back: a dry run first,
// its plan shown, then the restore once confirmed.
import {el, replace, table} from './dom.js';
import {deviceIdText} from './header.js';

export function configsView(app) {
  const {t} = app;
  const nameInput = el('input', {id: 'config-name', type: 'text', autocomplete: 'off', maxlength: 80});
  const saveForm = el('form', {class: 'inline-form', id: 'config-save', novalidate: true},
    el('label', {for: 'config-name'}, t('configName')), nameInput,
    el('button', {type: 'submit', class: 'primary'}, t('saveConfig')));
  const saved = el('p', {class: 'hint', 'aria-live': 'polite'});
  const listBody = el('div', {id: 'config-list'});
  const pickA = el('select', {id: 'compare-a'});
  const pickB = el('select', {id: 'compare-b'});
  const compareForm = el('form', {class: 'inline-form', id: 'config-compare', novalidate: true},
    el('label', {for: 'compare-a'}, t('compareA')), pickA,
    el('label', {for: 'compare-b'}, t('compareB')), pickB,
    el('button', {type: 'submit'}, t('compare')));
  const compared = el('div', {id: 'compare-result', 'aria-live': 'polite'});
  const pickRestore = el('select', {id: 'restore-id'});
  const restoreForm = el('form', {class: 'inline-form', id: 'config-restore', novalidate: true},
    el('label', {for: 'restore-id'}, t('restoreWhich')), pickRestore,
    el('button', {type: 'submit'}, t('dryRun')));
  const plan = el('div', {id: 'restore-plan', 'aria-live': 'polite'});
  const node = el('section', {class: 'configs-view'},
    el('h1', {}, t('configurations')),
    el('section', {}, el('h2', {}, t('saveHeading')), saveForm, saved),
    el('section', {}, el('h2', {}, t('storedHeading')), listBody),
    el('section', {}, el('h2', {}, t('compareHeading')), compareForm, compared),
    el('section', {}, el('h2', {}, t('restoreHeading')), restoreForm, plan));
  let disposed = false;

  function describe(config) {
    return `${config.id} · ${config.name || t('unnamed')} · ${config.tag ?? ''} · ${config.time ?? ''}`;
  }

  function fill(select, configurations, withDevice) {
    const keep = select.value;
    replace(select,
      configurations.map((c) => el('option', {value: String(c.id)}, describe(c))),
      withDevice ? el('option', {value: 'device'}, t('theDevice')) : null);
    if ([...select.options].some((o) => o.value === keep)) select.value = keep;
  }

  async function load() {
    let reply;
    try {
      reply = await app.api.get('/configs');
    } catch (error) {
      replace(listBody, el('p', {class: 'error'}, error.message));
      return;
    }
    if (disposed) return;
    const configurations = reply.configurations ?? [];
    replace(listBody, configurations.length
      ? table([t('id'), t('configName'), t('time'), t('origin'), t('tag'), t('deviceId'), t('values')],
        configurations.map((c) => [String(c.id), c.name ?? '', c.time ?? '', c.origin ?? '', c.tag ?? '',
          deviceIdText(c.deviceId), String(c.values ?? '')]), {class: 'configs'})
      : el('p', {}, t('noConfigs')));
    fill(pickA, configurations, false);
    fill(pickB, configurations, true);
    if (!pickB.dataset.touched) pickB.value = 'device';
    fill(pickRestore, configurations, false);
  }
  pickB.addEventListener('change', () => { pickB.dataset.touched = 'yes'; });

  saveForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    replace(saved, el('span', {class: 'spinner', 'aria-hidden': 'true'}), t('saving'));
    try {
      const name = nameInput.value.trim();
      const config = await app.runs.watch(app.api.post('/configs/save', name ? {name} : {}));
      saved.textContent = t('savedAs', describe(config));
      nameInput.value = '';
      await load();
      if (config.id !== undefined) pickA.value = String(config.id);
    } catch (error) {
      saved.textContent = error.message;
    }
  });

  compareForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (!pickA.value || !pickB.value) return;
    replace(compared, el('span', {class: 'spinner', 'aria-hidden': 'true'}), t('comparing'));
    try {
      const diff = await app.api.get('/configs/diff', {a: pickA.value, b: pickB.value});
      const differences = diff.differences ?? [];
      replace(compared, diff.same || !differences.length
        ? el('p', {class: 'same', id: 'compare-same'}, t('noDifferences'))
        : [el('p', {}, t('differ', differences.length)),
          table([t('variable'), t('label'), pickA.selectedOptions[0]?.textContent ?? 'A',
            pickB.selectedOptions[0]?.textContent ?? 'B'],
          differences.map((d) => [d.variable, d.label ?? '', String(d.a ?? ''), String(d.b ?? '')]),
          {class: 'differences', id: 'compare-differences'})]);
    } catch (error) {
      replace(compared, el('p', {class: 'error'}, error.message));
    }
  });

  restoreForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    const id = pickRestore.value;
    if (!id) return;
    replace(plan, el('span', {class: 'spinner', 'aria-hidden': 'true'}), t('planning'));
    let dry;
    try {
      dry = await app.runs.watch(app.api.post('/configs/restore', {id: Number(id), dryRun: true}));
    } catch (error) {
      replace(plan, el('p', {class: 'error'}, error.message));
      return;
    }
    const writes = dry.writes ?? [];
    const skipped = dry.skipped ?? [];
    const restore = el('button', {type: 'button', class: 'danger', id: 'restore-confirm', disabled: !writes.length,
      onclick: () => confirmRestore(id, writes.length)}, t('restoreNow', writes.length));
    replace(plan,
      el('h3', {}, t('planHeading')),
      writes.length
        ? table([t('variable'), t('label'), t('from'), t('to')],
          writes.map((w) => [w.variable, w.label ?? '', String(w.from ?? ''), String(w.to ?? '')]), {class: 'plan', id: 'restore-writes'})
        : el('p', {}, t('nothingToWrite')),
      skipped.length
        ? el('details', {}, el('summary', {}, t('leftAlone', skipped.length)),
          table([t('variable'), t('why')], skipped.map((s) => [s.variable, s.why ?? ''])))
        : null,
      el('div', {class: 'buttons'}, restore));
  });

  async function confirmRestore(id, count) {
    const yes = await app.confirm(t('restoreConfirm', count));
    if (!yes) return;
    replace(plan, el('span', {class: 'spinner', 'aria-hidden': 'true'}), t('restoring'));
    try {
      const done = await app.runs.watch(app.api.post('/configs/restore', {id: Number(id), dryRun: false}));
      const written = done.written ?? [];
      const left = done.left ?? [];
      replace(plan, el('p', {id: 'restore-done'}, t('restored', written.length, left.length)),
        done.access ? el('p', {class: 'hint'}, t('accessNow', done.access)) : null,
        left.length ? table([t('variable'), t('why')], left.map((l) => [l.variable ?? String(l), l.why ?? ''])) : null);
      app.refreshState();
    } catch (error) {
      replace(plan, el('p', {class: 'error'}, error.message));
    }
  }

  restoreForm.querySelector('button').id = 'restore-dry-run';
  app.setTitle(t('configurations'));
  load();
  return {node, onChanges: () => {}, dispose() { disposed = true; }};
}
