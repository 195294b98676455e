// The console's JSON API (docs/web.md): every call carries the token as a
// bearer and the language of the page.

const TOKEN_KEY = 'veltra.web.token';

export class ApiError extends Error {
  constructor(status, message, field) {
    super(message);
    this.status = status;  // 0: the console did not answer
    this.field = field;
  }
}

// The token comes in the address's fragment (#token=...); it is kept for this
// tab only and taken out of the address bar, so it is neither bookmarked nor
// shown over someone's shoulder.
export function takeToken(location, history, storage) {
  const match = /(?:^#|&)token=([0-9A-Za-z_-]+)/.exec(location.hash);
  if (match) {
    storage.setItem(TOKEN_KEY, match[1]);
    history.replaceState(null, '', location.pathname + location.search);
  }
  return storage.getItem(TOKEN_KEY);
}

export class Api {
  constructor(token, language) {
    this.token = token;
    this.language = language;  // a function: the page's language now
  }

  async call(method, path, {query = {}, body} = {}) {
    const params = new URLSearchParams();
    for (const [key, value] of Object.entries(query)) {
      if (value !== undefined && value !== null) params.set(key, String(value));
    }
    params.set('lang', this.language());
    const headers = {Authorization: `Bearer ${this.token}`};
    const init = {method, headers, cache: 'no-store', credentials: 'same-origin'};
    if (body !== undefined) {
      headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    let response;
    try {
      response = await fetch(`/api${path}?${params}`, init);
    } catch (error) {
      throw new ApiError(0, error.message);
    }
    let reply = null;
    try {
      reply = await response.json();
    } catch {
      // An answer that is no JSON: its status says enough.
    }
    if (!response.ok) {
      throw new ApiError(response.status, reply?.error ?? response.statusText, reply?.field);
    }
    return reply;
  }

  get(path, query) { return this.call('GET', path, {query}); }
  post(path, body = {}, query) { return this.call('POST', path, {body, query}); }
}
