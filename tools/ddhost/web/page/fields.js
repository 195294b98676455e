// A field fitted to a variable's type, for the editor and a method's value
// prompt alike, and the page's own check of what was typed: a number, within
// the ranges, a text no longer than the type allows. Only a value that passes
// goes to the console, which checks again.
import {el, uniqueId} from './dom.js';

const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

export function fieldKind(type = {}) {
  if (Array.isArray(type.bits) && type.bits.length) return 'bits';
  if (Array.isArray(type.choices)) return 'choice';
  const kind = String(type.kind ?? '').toLowerCase();
  if (/float|double|real|int|unsigned|number|index/.test(kind)) return 'number';
  if (type.length !== undefined || /ascii|text|string|password|date|time/.test(kind)) return 'text';
  return 'number';
}

function isInteger(type) {
  const kind = String(type.kind ?? '').toLowerCase();
  return /int|unsigned|index/.test(kind) && !/float|double|real/.test(kind);
}

// Returns {node, focus(), read() -> {value} | {error}, showError(text), checked() -> {value} | null}.
// |t| gives the page's words; |current| is the exact value (a number or text).
export function valueField(type = {}, {current, shown, secret, label, t}) {
  const id = uniqueId('field');
  const errorId = `${id}-error`;
  const error = el('p', {class: 'field-error', id: errorId, role: 'alert', hidden: true});
  const hints = [];
  const kind = fieldKind(type);
  let input;
  let read;

  if (kind === 'choice') {
    input = el('select', {id, 'aria-describedby': errorId});
    for (const choice of type.choices) {
      input.append(el('option', {value: String(choice.value)}, `${choice.text}`));
    }
    if (!type.choices.some((choice) => String(choice.value) === String(current))) {
      input.prepend(el('option', {value: '', disabled: true}, shown ?? t('noChoice')));
      input.value = '';
    } else {
      input.value = String(current);
    }
    read = () => (input.value === '' ? {error: t('pickChoice')} : {value: input.value});
  } else if (kind === 'bits') {
    const boxes = type.bits.map((bit) => {
      const box = el('input', {type: 'checkbox', value: String(bit.mask),
        checked: typeof current === 'number' && (current & bit.mask) === bit.mask});
      return {box, item: el('label', {class: 'bit'}, box, ' ', bit.text)};
    });
    input = el('fieldset', {id, class: 'bits', 'aria-describedby': errorId},
      el('legend', {}, label ?? ''), boxes.map((b) => b.item));
    read = () => ({value: String(boxes.reduce((sum, b) => sum + (b.box.checked ? Number(b.box.value) : 0), 0))});
    input.focus = () => boxes[0]?.box.focus();
  } else if (kind === 'text') {
    const attributes = {id, type: secret ? 'password' : 'text', autocomplete: 'off', spellcheck: 'false',
      'aria-describedby': errorId};
    if (type.length) attributes.maxlength = type.length;
    input = el('input', attributes);
    if (!secret && typeof current === 'string') input.value = current;
    if (type.length) hints.push(t('maxLength', type.length));
    read = () => {
      const text = input.value;
      if (type.length && [...text].length > type.length) return {error: t('tooLong', type.length)};
      return {value: text};
    };
  } else {
    input = el('input', {id, type: secret ? 'password' : 'text', inputmode: isInteger(type) ? 'numeric' : 'decimal',
      autocomplete: 'off', 'aria-describedby': errorId});
    if (!secret && (typeof current === 'number' || typeof current === 'string')) input.value = String(current);
    const ranges = Array.isArray(type.ranges) ? type.ranges : [];
    const rangeText = ranges.map((r) => `${r.min ?? '−∞'} … ${r.max ?? '∞'}`).join(', ');
    const within = (number, r) => (typeof r.min !== 'number' || number >= r.min) && (typeof r.max !== 'number' || number <= r.max);
    if (ranges.length) hints.push(t('ranges', rangeText));
    if (type.editFormat) hints.push(t('editFormat', type.editFormat));
    read = () => {
      const text = input.value.trim();
      if (!NUMBER.test(text)) return {error: t('notNumber')};
      const number = Number(text);
      if (!Number.isFinite(number)) return {error: t('notNumber')};
      if (isInteger(type) && !Number.isInteger(number)) return {error: t('notInteger')};
      if (ranges.length && !ranges.some((r) => within(number, r))) return {error: t('outOfRange', rangeText)};
      return {value: text};
    };
  }

  const hint = hints.length ? el('p', {class: 'hint'}, hints.join(' · ')) : null;
  const node = el('div', {class: ['field', `field-${kind}`]},
    kind === 'bits' ? null : el('label', {for: id}, label ?? ''),
    input, hint, error);
  const field = {
    node,
    input,
    focus: () => input.focus(),
    read,
    showError(text) {
      error.textContent = text ?? '';
      error.hidden = !text;
      input.classList.toggle('invalid', Boolean(text));
      if (text) input.setAttribute('aria-invalid', 'true');
      else input.removeAttribute('aria-invalid');
    },
    // What was typed, once it passes the page's check; null after showing why not.
    checked() {
      const typed = read();
      field.showError(typed.error ?? null);
      if (typed.error) {
        input.focus();
        return null;
      }
      return typed;
    },
  };
  return field;
}
