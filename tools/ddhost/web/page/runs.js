// Method runs: while a call that may run a method is on its way (a run, an
// edit with its actions, a restore), the run's state is polled; each prompt
// is asked in a modal dialog and answered; the transcript stays on screen
// after the run.
import {el, replace} from './dom.js';
import {valueField} from './fields.js';

const POLL_MS = 300;

export class Runs {
  constructor(app) {
    this.app = app;
    this.dialog = document.getElementById('prompt-dialog');
    this.banner = document.getElementById('run-banner');
    this.panel = document.getElementById('run-panel');
    this.pending = 0;
    this.timer = null;
    this.shownPrompt = null;   // the id of the prompt the dialog asks
    this.answered = new Set(); // prompts answered, until the run moves on
    this.dialog.addEventListener('cancel', (event) => {
      // Escape: the prompt is answered with abort.
      event.preventDefault();
      if (this.shownPrompt !== null) this.answer(this.shownPrompt, {abort: true});
    });
  }

  // Runs |method| to its end: the run's result.
  async run(method) {
    const result = await this.watch(this.app.api.post('/run', {method}));
    this.showResult(result.label ?? method, result.end, result.failure, result.transcript);
    return result;
  }

  // Polls the run while |promise| is pending: its result.
  async watch(promise) {
    this.pending += 1;
    this.start();
    try {
      return await promise;
    } finally {
      this.pending -= 1;
      if (this.pending === 0 && !this.app.state?.run) this.stop();
    }
  }

  // A run another tab started shows here too.
  follow(run) {
    if (run) this.start();
    else if (this.pending === 0) this.stop();
  }

  start() {
    if (this.timer === null) {
      this.timer = setInterval(() => this.poll(), POLL_MS);
      this.poll();
    }
  }

  stop() {
    clearInterval(this.timer);
    this.timer = null;
    this.closeDialog();
    this.banner.hidden = true;
  }

  async poll() {
    if (this.polling) return;
    this.polling = true;
    try {
      const run = await this.app.api.get('/run');
      this.showBanner(run);
      const prompt = run.running ? run.prompt : null;
      if (!prompt) {
        this.answered.clear();
        this.closeDialog();
      } else if (prompt.id !== this.shownPrompt && !this.answered.has(prompt.id)) {
        this.ask(run, prompt);
      }
    } catch {
      // The next poll tries again; the call being watched reports failures.
    } finally {
      this.polling = false;
    }
  }

  showBanner(run) {
    const {t} = this.app;
    if (!run.running) {
      this.banner.hidden = true;
      return;
    }
    replace(this.banner,
      el('span', {class: 'spinner', 'aria-hidden': 'true'}),
      el('span', {}, t('running', run.label ?? run.method ?? '')),
      el('button', {type: 'button', class: 'danger', id: 'run-abort', onclick: () => this.abort()}, t('abort')));
    this.banner.hidden = false;
  }

  async abort() {
    try {
      await this.app.api.post('/run/abort');
    } catch (error) {
      this.app.notify(error.message, 'error');
    }
  }

  ask(run, prompt) {
    const {t} = this.app;
    this.shownPrompt = prompt.id;
    const field = prompt.kind === 'value'
      ? valueField(prompt.type ?? {}, {shown: prompt.shown, secret: prompt.secret, label: prompt.label ?? prompt.variable, t})
      : null;
    const ok = el('button', {type: 'submit', class: 'primary', id: 'prompt-ok'}, t('ok'));
    const abort = el('button', {type: 'button', class: 'danger', id: 'prompt-abort',
      onclick: () => this.answer(prompt.id, {abort: true})}, t('abort'));
    const form = el('form', {class: 'prompt', novalidate: true},
      el('h2', {id: 'prompt-title'}, run.label ?? run.method ?? t('method')),
      el('p', {class: 'prompt-text'}, prompt.text ?? ''),
      prompt.kind === 'value' && prompt.shown && !prompt.secret ? el('p', {class: 'hint'}, t('now', prompt.shown)) : null,
      field?.node,
      el('div', {class: 'buttons'}, ok, abort));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      if (!field) {
        this.answer(prompt.id, {});
        return;
      }
      const typed = field.checked();
      if (!typed) return;
      this.answer(prompt.id, {value: typed.value}, field);
    });
    replace(this.dialog, form);
    this.dialog.setAttribute('aria-labelledby', 'prompt-title');
    if (!this.dialog.open) this.dialog.showModal();
    (field ?? {focus: () => ok.focus()}).focus();
  }

  async answer(id, reply, field) {
    try {
      await this.app.api.post('/run/answer', {id, ...reply});
      this.answered.add(id);
      if (this.shownPrompt === id) this.closeDialog();
    } catch (error) {
      if (error.status === 422 && field) {
        field.showError(error.message);
        field.focus();
      } else {
        this.app.notify(error.message, 'error');
        this.answered.add(id);
        this.closeDialog();
      }
    }
  }

  closeDialog() {
    this.shownPrompt = null;
    if (this.dialog.open) this.dialog.close();
  }

  // The end of a run or an edit, with what it did: kept on screen.
  showResult(title, end, failure, transcript) {
    const {t} = this.app;
    const lines = Array.isArray(transcript) ? transcript : [];
    replace(this.panel,
      el('h2', {}, title),
      end ? el('p', {class: ['run-end', `end-${end}`]}, t(`end_${end}`) ?? end, failure ? ` — ${failure}` : '') : null,
      lines.length
        ? el('ol', {class: 'transcript'}, lines.map((line) => el('li', {class: `line-${line.kind ?? 'text'}`}, line.text ?? '')))
        : el('p', {class: 'hint'}, t('noTranscript')),
      el('button', {type: 'button', onclick: () => { this.panel.hidden = true; }}, t('close')));
    this.panel.hidden = false;
  }
}
