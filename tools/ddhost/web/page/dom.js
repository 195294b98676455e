// Building the page's DOM. Text from the device, a file or the API goes in as
// text nodes and attribute values only, never as markup.

// el('button', {class: 'primary', type: 'button', onclick: f}, 'OK', child...)
export function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (key.startsWith('on') && typeof value === 'function') {
      node.addEventListener(key.slice(2), value);
    } else if (key === 'class') {
      node.className = Array.isArray(value) ? value.filter(Boolean).join(' ') : value;
    } else if (key === 'dataset') {
      Object.assign(node.dataset, value);
    } else if (key === 'value' || key === 'checked' || key === 'disabled' || key === 'hidden') {
      node[key] = value;
    } else if (key === 'style') {
      throw new Error('styles come from the style sheet');
    } else {
      node.setAttribute(key, value === true ? '' : String(value));
    }
  }
  append(node, children);
  return node;
}

export function append(node, children) {
  for (const child of children.flat(Infinity)) {
    if (child === undefined || child === null || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

export function clear(node) {
  node.replaceChildren();
  return node;
}

export function replace(node, ...children) {
  clear(node);
  return append(node, children);
}

// A table from column titles and rows of cells (text or nodes).
export function table(headings, rows, attributes = {}) {
  return el('table', attributes,
    el('thead', {}, el('tr', {}, headings.map((h) => el('th', {scope: 'col'}, h)))),
    el('tbody', {}, rows.map((cells) => el('tr', {}, cells.map((cell) => el('td', {}, cell))))));
}

let uniqueCount = 0;
export function uniqueId(prefix) {
  uniqueCount += 1;
  return `${prefix}-${uniqueCount}`;
}

// A label from the device description, or |fallback| where the description
// gives only an item's name ("menu_Print_Online", "UPLOAD_MENU_DTM").
export function readable(label, fallback) {
  const text = String(label ?? '').trim();
  return !text || /^[A-Za-z0-9]*_[A-Za-z0-9_]*$/.test(text) ? fallback : text;
}
