// The web console's page: the header, the navigation of standard places, and
// one view at a time, chosen by the address's fragment (#/menu/..., #/trend/...).
// Everything it shows comes from the console's API (api.js).
import {Api, ApiError, takeToken} from './api.js';
import {configsView} from './configs.js';
import {el, readable, replace} from './dom.js';
import {Header} from './header.js';
import {translate, LANGUAGES} from './i18n.js';
import {menuHref, menuView} from './menus.js';
import {reportView} from './report.js';
import {Runs} from './runs.js';
import {statusView} from './status.js';
import {trendView} from './trend.js';
import {uploadView} from './upload.js';

const STATE_POLL_MS = 2000;
const LANGUAGE_KEY = 'veltra.web.lang';
const DEFAULT_SECONDS = {dynamic: 10, static: 600};

// Where each standard place leads; places the page does not know open their menu.
// The places the page shows in its own views carry its own words.
const OWN_VIEWS = new Set([1, 2, 3, 6]);
const PLACE_ROUTES = {
  1: () => '#/upload',
  2: (menu) => `#/report/${encodeURIComponent(menu)}`,
  3: (menu) => `#/report/${encodeURIComponent(menu)}`,
  4: (menu) => `#/trend/${encodeURIComponent(menu)}`,
  5: (menu) => `#/trend/${encodeURIComponent(menu)}`,
  6: () => '#/status',
};

class App {
  constructor() {
    this.labels = new Map();  // menu names to their labels, for the breadcrumb
    this.state = null;
    this.view = null;
    this.timers = new Set();
    this.lang = localStorage.getItem(LANGUAGE_KEY) ?? '';
    this.t = (key, ...args) => translate(this.lang, key, ...args);
    this.viewNode = document.getElementById('view');
    this.nav = document.getElementById('places');
    this.notice = document.getElementById('notice');
    this.confirmDialog = document.getElementById('confirm-dialog');
    const token = takeToken(window.location, window.history, window.sessionStorage);
    this.api = new Api(token, () => this.lang);
    this.header = new Header(this);
    this.runs = new Runs(this);
    this.header.relabel();
    if (!token) {
      replace(this.viewNode, el('p', {class: 'error', id: 'no-token'}, this.t('noToken')));
      return;
    }
    window.addEventListener('hashchange', () => this.route());
    this.start();
  }

  async start() {
    await this.refreshState();
    if (!this.state) {
      setTimeout(() => this.start(), STATE_POLL_MS);
      return;
    }
    this.route();
    setInterval(() => this.refreshState(), STATE_POLL_MS);
  }

  // ---- state, shared by every view

  async refreshState() {
    try {
      this.takeState(await this.api.get('/state'));
    } catch (error) {
      if (error.status === 0) this.header.unreachable();
      else if (error.status === 401) this.notify(this.t('badToken'), 'error');
    }
    return this.state;
  }

  takeState(state) {
    const before = this.state;
    this.state = state;
    if (!this.lang) this.setLanguage(LANGUAGES.includes(state.lang) ? state.lang : 'en', {quiet: true});
    this.header.show(state);
    if (JSON.stringify(before?.places) !== JSON.stringify(state.places) || before?.root !== state.root) this.showPlaces();
    if (JSON.stringify(before?.refresh) !== JSON.stringify(state.refresh)) this.timers.forEach((timer) => this.arm(timer));
    this.runs.follow(state.run);
    const reconnected = before && !(before.connected && !before.linkLost) && state.connected && !state.linkLost;
    if (before && (state.changes !== before.changes || reconnected || before.root !== state.root)) this.view?.onChanges?.();
  }

  // Calls |fn| at the device's dynamic or static refresh interval, as its
  // connection settings say (an interval of 0: never). Returns the cancel.
  repeat(kind, fn) {
    const timer = {kind, fn, handle: null};
    this.timers.add(timer);
    this.arm(timer);
    return () => {
      clearInterval(timer.handle);
      this.timers.delete(timer);
    };
  }

  arm(timer) {
    clearInterval(timer.handle);
    const refresh = this.state?.refresh ?? {};
    const seconds = timer.kind === 'dynamic' ? refresh.dynamicSeconds : refresh.staticSeconds;
    const interval = Number.isFinite(seconds) ? seconds : DEFAULT_SECONDS[timer.kind];
    timer.handle = interval > 0 ? setInterval(timer.fn, interval * 1000) : null;
  }

  // ---- navigation

  showPlaces() {
    const {t} = this;
    const root = this.state?.root ?? 'root_menu';
    const links = [{href: menuHref([root]), label: t('menus'), id: 'place-menus'}];
    for (const place of this.state?.places ?? []) {
      const route = PLACE_ROUTES[place.place];
      const href = route ? route(place.menu) : menuHref([place.menu]);
      if (links.some((link) => link.href === href)) continue;
      const own = t(`place_${place.place}`);
      const label = OWN_VIEWS.has(place.place) ? own : readable(place.label, own === `place_${place.place}` ? place.menu : own);
      links.push({href, label, id: `place-${place.place}`});
    }
    links.push({href: '#/configs', label: t('configurations'), id: 'place-configs'});
    replace(this.nav, el('ul', {}, links.map((link) => el('li', {}, el('a', {href: link.href, id: link.id}, link.label)))));
    this.markPlace();
  }

  markPlace() {
    const here = window.location.hash || menuHref([this.state?.root ?? 'root_menu']);
    for (const link of this.nav.querySelectorAll('a')) {
      const own = link.getAttribute('href');
      if (here === own || here.startsWith(`${own}/`)) link.setAttribute('aria-current', 'page');
      else link.removeAttribute('aria-current');
    }
  }

  route() {
    const hash = window.location.hash;
    const parts = hash.replace(/^#\/?/, '').split('/').filter(Boolean).map(decodeURIComponent);
    const [kind, ...rest] = parts;
    const root = this.state?.root ?? 'root_menu';
    this.view?.dispose();
    this.timers.forEach((timer) => clearInterval(timer.handle));
    this.timers.clear();
    if (kind === 'trend' && rest[0]) this.view = trendView(this, rest[0]);
    else if (kind === 'report' && rest[0]) this.view = reportView(this, rest[0]);
    else if (kind === 'status') this.view = statusView(this);
    else if (kind === 'upload') this.view = uploadView(this);
    else if (kind === 'configs') this.view = configsView(this);
    else this.view = menuView(this, kind === 'menu' && rest.length ? rest : [root]);
    const heading = this.view.node.querySelector('h1');
    heading?.setAttribute('tabindex', '-1');
    const hadFocus = this.viewNode.contains(document.activeElement);
    replace(this.viewNode, this.view.node);
    if (hadFocus || document.activeElement === document.body) heading?.focus();
    this.markPlace();
  }

  setLanguage(code, {quiet = false} = {}) {
    this.lang = code;
    localStorage.setItem(LANGUAGE_KEY, code);
    document.documentElement.lang = code;
    this.header.relabel();
    if (quiet) return;
    this.labels.clear();
    this.showPlaces();
    this.refreshState().then(() => this.route());
  }

  setTitle(text) {
    const tag = this.state?.identity?.tag;
    document.title = [text, tag, 'Veltra 50'].filter(Boolean).join(' — ');
  }

  // ---- messages

  notify(text, kind = 'info') {
    replace(this.notice, el('span', {}, text), el('button', {type: 'button', class: 'link-button',
      'aria-label': this.t('close'), onclick: () => { this.notice.hidden = true; }}, '×'));
    this.notice.className = `notice notice-${kind}`;
    this.notice.hidden = false;
    clearTimeout(this.noticeTimer);
    if (kind !== 'error') this.noticeTimer = setTimeout(() => { this.notice.hidden = true; }, 6000);
  }

  reportError(error) {
    if (!(error instanceof ApiError)) {
      this.notify(String(error), 'error');
    } else if (error.status === 409) {
      // A method runs: the run's banner says so; the view loads again after it.
    } else if (error.status === 503) {
      this.notify(this.t('noDeviceConnected'), 'error');
      this.refreshState();
    } else if (error.status === 0) {
      this.header.unreachable();
    } else {
      this.notify(error.message, 'error');
    }
  }

  // A yes/no question in a modal dialog.
  confirm(text) {
    const {t} = this;
    const dialog = this.confirmDialog;
    return new Promise((resolve) => {
      const finish = (answer) => {
        dialog.close();
        resolve(answer);
      };
      const yes = el('button', {type: 'button', class: 'danger', id: 'confirm-yes', onclick: () => finish(true)}, t('yes'));
      replace(dialog, el('div', {class: 'prompt'},
        el('h2', {id: 'confirm-title'}, t('confirmTitle')),
        el('p', {}, text),
        el('div', {class: 'buttons'}, yes,
          el('button', {type: 'button', id: 'confirm-no', onclick: () => finish(false)}, t('no')))));
      dialog.setAttribute('aria-labelledby', 'confirm-title');
      dialog.oncancel = (event) => {
        event.preventDefault();
        finish(false);
      };
      dialog.showModal();
      yes.focus();
    });
  }
}

// One App per page: its listeners and timers keep it.
new App();
