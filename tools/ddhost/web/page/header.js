// The header bar: which device, its status and state of access, whether it
// is connected, the address to connect to, and the page's language.
import {el, replace} from './dom.js';

export function deviceIdText(id) {
  if (typeof id === 'number') return `0x${id.toString(16).toUpperCase().padStart(6, '0')}`;
  return id === undefined || id === null ? '—' : String(id);
}

export class Header {
  constructor(app) {
    this.app = app;
    this.identity = document.getElementById('identity');
    this.access = document.getElementById('access');
    this.link = document.getElementById('link-state');
    this.address = document.getElementById('address');
    this.reconnect = document.getElementById('reconnect');
    this.language = document.getElementById('language');
    document.getElementById('connect-form').addEventListener('submit', (event) => {
      event.preventDefault();
      const address = this.address.value.trim();
      this.connect(address ? {address} : {});
    });
    this.reconnect.addEventListener('click', () => {
      const address = this.app.state?.address;
      this.connect(address ? {address} : {});
    });
    this.language.addEventListener('change', () => app.setLanguage(this.language.value));
    this.download = document.getElementById('download');
    this.download.addEventListener('click', () => this.downloadEdits());
  }

  // Offline: the values edited go to the device in one go, between the
  // methods that open it and lock it again.
  async downloadEdits() {
    const {t} = this.app;
    if (!await this.app.confirm(t('downloadConfirm'))) return;
    this.download.disabled = true;
    try {
      const done = await this.app.runs.watch(this.app.api.post('/download'));
      this.app.notify(t('downloaded', (done.written ?? []).length, (done.left ?? []).length, done.access ?? ''), 'ok');
    } catch (error) {
      this.app.notify(error.message, 'error');
    } finally {
      this.download.disabled = false;
      this.app.refreshState();
    }
  }

  async connect(body) {
    const {t} = this.app;
    this.link.textContent = t('connecting');
    this.link.className = 'link busy';
    try {
      const state = await this.app.api.post('/connect', body);
      this.app.takeState(state);
      this.app.notify(t('connected'), 'ok');
    } catch (error) {
      this.app.notify(t('connectFailed', error.message), 'error');
      this.app.refreshState();
    }
  }

  show(state) {
    const {t} = this.app;
    const identity = state.identity;
    replace(this.identity, identity
      ? [el('strong', {id: 'device-tag'}, identity.tag ?? ''), ' ',
        el('span', {id: 'device-id', class: 'hint'}, t('deviceIdShort', deviceIdText(identity.deviceId)))]
      : el('span', {class: 'hint'}, t('noDevice')));
    replace(this.access,
      el('span', {id: 'device-status'}, state.header?.status ?? ''),
      el('span', {id: 'device-access', class: 'access-state'}, state.header?.access ?? ''),
      state.offline ? el('span', {class: 'mark'}, t('offline')) : null);
    const down = !state.connected || state.linkLost;
    this.link.textContent = down ? t('disconnected') : t('connectedTo', state.address ?? '');
    this.link.className = down ? 'link down' : 'link up';
    document.body.classList.toggle('disconnected', down);
    this.reconnect.hidden = !down;
    this.download.hidden = !state.offline;
    if (Array.isArray(state.languages) && this.language.options.length !== state.languages.length) {
      replace(this.language, state.languages.map((code) => el('option', {value: code}, code)));
    }
    this.language.value = this.app.lang;
  }

  // The page's words changed language.
  relabel() {
    const {t} = this.app;
    for (const node of document.querySelectorAll('[data-word]')) node.textContent = t(node.dataset.word);
    this.address.placeholder = t('addressPlaceholder');
    document.getElementById('places').setAttribute('aria-label', t('places'));
  }

  // The console does not answer at all.
  unreachable() {
    const {t} = this.app;
    this.link.textContent = t('consoleGone');
    this.link.className = 'link down';
    document.body.classList.add('disconnected');
  }
}
