// The menu tree: one level at a time, from the top the device description
// names (root_menu, or offline_root_menu) or a standard place's menu, a
// breadcrumb back up, and the editor of the variable picked.
import {el, replace} from './dom.js';
import {valueField} from './fields.js';

const MAX_LIVE_ENTRIES = 8;  // measured values read live on a level; more is a settings page

export function menuHref(path) {
  return `#/menu/${path.map(encodeURIComponent).join('/')}`;
}

export function withUnit(shown, unit) {
  const text = shown === undefined || shown === null ? '' : String(shown);
  return unit && !text.includes(unit) ? `${text} ${unit}` : text;
}

export function menuView(app, path) {
  const {t} = app;
  const name = path[path.length - 1];
  const crumbs = el('ol');
  const heading = el('h1', {id: 'menu-title'}, app.labels.get(name) ?? name);
  const list = el('ul', {class: 'entries', 'aria-labelledby': 'menu-title'});
  const editor = el('aside', {class: 'editor', id: 'editor', hidden: true, 'aria-label': t('editor')});
  const node = el('section', {class: 'menu-view'},
    el('nav', {class: 'breadcrumb', 'aria-label': t('path')}, crumbs),
    el('div', {class: 'menu-layout'}, el('div', {class: 'menu-level'}, heading, list), editor));
  let entries = [];
  let editing = null;  // the variable the editor shows
  let lastReply = null;  // {name, result} of the last edit, kept while its editor is open
  let sending = false;   // an edit on its way: the editor stays as it is until it ends
  let disposed = false;

  function showCrumbs() {
    replace(crumbs, path.map((item, index) => {
      const label = app.labels.get(item) ?? item;
      return el('li', {}, index === path.length - 1
        ? el('span', {'aria-current': 'page'}, label)
        : el('a', {href: menuHref(path.slice(0, index + 1))}, label));
    }));
  }

  function marks(entry) {
    return [
      entry.readOnly ? el('span', {class: 'mark mark-readonly'}, t('readOnly')) : null,
      entry.hidden ? el('span', {class: 'mark mark-hidden'}, t('invalid')) : null,
      entry.edited ? el('span', {class: 'mark mark-edited'}, t('edited')) : null,
    ];
  }

  function entryNode(entry) {
    const label = el('span', {class: 'label'}, entry.label ?? entry.name);
    const dataset = {name: entry.name, kind: entry.kind};
    const classes = ['entry', `entry-${entry.kind}`, entry.hidden && 'is-hidden', entry.readOnly && 'is-readonly',
      entry.edited && 'is-edited', editing === entry.name && 'is-open'];
    if (entry.kind === 'menu') {
      return el('a', {class: classes, href: menuHref([...path, entry.name]), dataset}, label,
        el('span', {class: 'chevron', 'aria-hidden': 'true'}, '›'), marks(entry));
    }
    if (entry.kind === 'variable') {
      return el('button', {type: 'button', class: classes, dataset, onclick: () => openEditor(entry.name)},
        label, el('span', {class: 'value'}, entry.value ?? ''), marks(entry));
    }
    if (entry.kind === 'method') {
      return el('button', {type: 'button', class: classes, dataset, onclick: () => runMethod(entry)},
        el('span', {class: 'run-icon', 'aria-hidden': 'true'}, '▶'), label,
        el('span', {class: 'mark mark-method'}, t('method')), marks(entry));
    }
    return el('span', {class: classes, dataset}, label, entry.value ? el('span', {class: 'value'}, entry.value) : null);
  }

  async function load() {
    try {
      const menu = await app.api.get('/menu', {name});
      if (disposed) return;
      app.labels.set(menu.name, menu.label);
      entries = menu.entries ?? [];
      for (const entry of entries) if (entry.kind === 'menu') app.labels.set(entry.name, entry.label);
      heading.textContent = menu.label ?? name;
      const focused = document.activeElement?.dataset?.name;
      replace(list, entries.map((entry) => el('li', {}, entryNode(entry))));
      if (focused) list.querySelector(`[data-name="${CSS.escape(focused)}"]`)?.focus();
      showCrumbs();
      app.setTitle(menu.label ?? name);
    } catch (error) {
      if (!disposed) app.reportError(error);
    }
  }

  // The measured values of this level, read from the device at the dynamic interval.
  async function readLive() {
    const live = entries.filter((e) => e.kind === 'variable' && e.readOnly && !e.hidden).map((e) => e.name);
    if (!live.length || live.length > MAX_LIVE_ENTRIES || !app.state?.connected) return;
    try {
      const reply = await app.api.get('/values', {names: live.join(',')});
      for (const [variable, value] of Object.entries(reply.values ?? {})) {
        const shown = list.querySelector(`[data-name="${CSS.escape(variable)}"] .value`);
        if (shown) shown.textContent = withUnit(value.shown, value.unit);
      }
    } catch {
      // Busy with a run, or disconnected: the header says so; the next interval tries again.
    }
  }

  async function runMethod(entry) {
    try {
      await app.runs.run(entry.name);
    } catch (error) {
      app.reportError(error);
    }
    app.refreshState();
    load();
    if (editing) openEditor(editing, false);
  }

  async function openEditor(variable, focus = true) {
    if (editing !== variable) lastReply = null;
    editing = variable;
    for (const open of list.querySelectorAll('.is-open')) open.classList.remove('is-open');
    list.querySelector(`[data-name="${CSS.escape(variable)}"]`)?.classList.add('is-open');
    let info;
    try {
      info = await app.api.get('/variable', {name: variable});
    } catch (error) {
      app.reportError(error);
      return;
    }
    if (disposed || editing !== variable) return;
    showEditor(info, focus);
  }

  function closeEditor() {
    const name = editing;
    editing = null;
    editor.hidden = true;
    list.querySelector('.is-open')?.classList.remove('is-open');
    list.querySelector(`[data-name="${CSS.escape(name ?? '')}"]`)?.focus();
  }

  function showEditor(info, focus = true) {
    const reply = el('div', {class: 'edit-reply', 'aria-live': 'polite'});
    const editable = info.writable && info.valid;
    const field = editable
      ? valueField(info.type ?? {}, {current: info.value, shown: info.shown, secret: info.secret, label: t('newValue'), t})
      : null;
    const send = el('button', {type: 'submit', class: 'primary', id: 'edit-send'}, t('send'));
    const form = field
      ? el('form', {class: 'edit-form', novalidate: true}, field.node,
        el('div', {class: 'buttons'}, send, el('button', {type: 'button', onclick: closeEditor}, t('close'))))
      : el('div', {class: 'buttons'}, el('button', {type: 'button', onclick: closeEditor}, t('close')));
    form.addEventListener?.('submit', async (event) => {
      event.preventDefault();
      const typed = field.checked();
      if (!typed) return;
      send.disabled = true;
      sending = true;
      lastReply = null;
      replace(reply, el('p', {class: 'busy'}, el('span', {class: 'spinner', 'aria-hidden': 'true'}), t('sending')));
      try {
        const result = await app.runs.watch(app.api.post('/edit', {name: info.name, value: typed.value}));
        lastReply = {name: info.name, result};
        showEditReply(reply, result);
        app.refreshState();
        load();
        const again = await app.api.get('/variable', {name: info.name}).catch(() => null);
        if (again && editing === info.name && !disposed) showEditor(again, true);
      } catch (error) {
        replace(reply);
        if (error.status === 422) field.showError(error.message);
        else field.showError(t('refused', error.message));
        field.focus();
      } finally {
        sending = false;
        send.disabled = false;
      }
    });
    const details = [
      [t('currentValue'), info.secret ? '****' : withUnit(info.shown ?? info.value, info.unit)],
      info.hint ? [t('help'), info.hint] : null,
      !info.valid ? [t('state'), t('notValidNow')] : null,
      info.valid && !info.writable ? [t('state'), t('readOnly')] : null,
    ].filter(Boolean);
    replace(editor,
      el('h2', {id: 'editor-title'}, info.label ?? info.name),
      el('p', {class: 'variable-name'}, info.name),
      el('dl', {class: 'details'}, details.map(([term, text]) => [el('dt', {}, term), el('dd', {}, text)])),
      form, reply);
    editor.setAttribute('aria-labelledby', 'editor-title');
    editor.dataset.variable = info.name;
    editor.hidden = false;
    if (lastReply?.name === info.name) showEditReply(reply, lastReply.result);
    if (field && focus) field.focus();
  }

  function showEditReply(target, result) {
    if (!target) return;
    const lines = [
      el('p', {class: 'edit-result'}, t('readBack', result.shown ?? '')),
      result.command !== undefined
        ? el('p', {class: 'hint'}, t('command', result.command, result.responseCode ?? '', result.responseText ?? ''))
        : null,
      result.kept ? el('p', {class: 'hint'}, t(result.kept === 'download' ? 'keptDownload' : 'keptHost')) : null,
      Array.isArray(result.transcript) && result.transcript.length
        ? el('ol', {class: 'transcript'}, result.transcript.map((line) => el('li', {class: `line-${line.kind ?? 'text'}`}, line.text ?? '')))
        : null,
    ];
    replace(target, lines);
  }

  // Escape closes the editor, back to its entry.
  editor.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !event.defaultPrevented) {
      event.preventDefault();
      closeEditor();
    }
  });

  showCrumbs();
  load();
  const timers = [app.repeat('dynamic', readLive), app.repeat('static', load)];
  return {
    node,
    onChanges: () => {
      load();
      if (editing && !sending && !editor.contains(document.activeElement)) openEditor(editing, false);
    },
    dispose() {
      disposed = true;
      timers.forEach((cancel) => cancel());
    },
  };
}
