// The page: the programs by family, a form for the chosen program made from its
// --describe and filled with its bundled example, the run in a worker, and its report,
// console, pictures and files. The answers go to the program by key, each field's value
// whole (--KEY VALUE), so no answer can become another; a field that does not hold
// exactly one item is refused beside it before anything runs, and a refusal by the
// program lands on the field its line names. What the page shows of a run (its heading,
// every title) is made from the run's own record run.json.
import { drawPicture, pngOf, HELD, COLOURS } from './plot.js';
import { mathElement, mathNodes, symbolElement, texElement } from './math.js';
import { zipOf } from './zip.js';

const $ = (id) => document.getElementById(id);
const state = {
  catalogue: [], examples: {}, models: {}, program: null, worker: null, busy: false, queued: false,
  lastRunMs: Infinity, charts: [], held: [], run: null, inputAt: null,
};

// What the page measured of its runs, and its pictures, for the tests and the curious.
window.webEdition = { timings: [], charts: () => state.charts, args: () => argumentsOf().args, lastRunMs: () => state.lastRunMs };

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === undefined || value === null) continue;
    if (name === 'text') node.textContent = value;
    // Through the style object, which the page's content security policy allows where
    // it refuses a style attribute.
    else if (name === 'style') node.style.cssText = value;
    else node.setAttribute(name, value);
  }
  node.append(...children);
  return node;
}

// ---- numbers as the series library writes them ----

// A number as C's printf writes it with "%.{digits}g".
function gText(value, digits) {
  if (Number.isNaN(value)) return 'nan';
  if (!Number.isFinite(value)) return value < 0 ? '-inf' : 'inf';
  if (value === 0) return Object.is(value, -0) ? '-0' : '0';
  const [mantissa, exponentText] = value.toExponential(digits - 1).split('e');
  const exponent = Number(exponentText);
  const strip = (text) => (text.includes('.') ? text.replace(/0+$/, '').replace(/\.$/, '') : text);
  if (exponent < -4 || exponent >= digits)
    return `${strip(mantissa)}e${exponent < 0 ? '-' : '+'}${String(Math.abs(exponent)).padStart(2, '0')}`;
  return strip(value.toFixed(Math.max(0, digits - 1 - exponent)));
}

// The shortest text that reads back as the value, whole numbers as a reader writes them.
export function exactText(value) {
  if (Number.isFinite(value) && value === Math.floor(value) && Math.abs(value) < 1e15)
    return Object.is(value, -0) ? '-0' : value.toFixed(0);
  let text = '';
  for (let digits = 1; digits <= 17; digits++) {
    text = gText(value, digits);
    if (Number(text) === value || !Number.isFinite(value)) break;
  }
  return text;
}

const roundAway = (x) => Math.sign(x) * Math.round(Math.abs(x));

// ---- the program's facts: symbols, presets, texts ----

function modelOf(program) {
  return state.models[program.name] || { symbols: {}, presets: [], text: '' };
}

function symbolOf(program, answer) {
  if (answer.kind === 'law') return answer.letter;
  return modelOf(program).symbols[answer.key] || answer.key;
}

// What ran, as "λ = 1, p = (0.25, 0, 0.5, 0.25, 0), T = 5, ...": every answer of the
// run's record by its symbol, a law whole with what the program derived of it.
function answerPairs(program, record) {
  return record.answers.map((answer) => {
    const described = program.answers.find((a) => a.key === answer.key) || { key: answer.key, kind: '' };
    if (Array.isArray(answer.law)) {
      const law = answer.law.map((p, k) => exactText(k === 4 ? roundAway(p * 1e9) / 1e9 + 0 : p));
      return [described.letter || answer.key, `(${law.join(', ')})`];
    }
    return [symbolOf(program, described), exactText(answer.value)];
  });
}

function answersText(program, record) {
  return answerPairs(program, record).map(([symbol, value]) => `${symbol} = ${value}`).join(', ');
}

// The same, each symbol typeset as in the form.
function answersNodes(program, record) {
  const nodes = [];
  answerPairs(program, record).forEach(([symbol, value], i) => {
    if (i > 0) nodes.push(', ');
    // Each answer kept on one line: a symbol never parts from its value.
    nodes.push(element('span', { class: 'pair' }, symbolElement(symbol), ` = ${value}`));
  });
  return nodes;
}

// ---- the program list ----

function showProgramList() {
  const nav = $('programs');
  nav.replaceChildren();
  const families = [];
  for (const program of state.catalogue)
    if (!families.includes(program.family)) families.push(program.family);
  for (const family of families) {
    const members = state.catalogue.filter((p) => p.family === family);
    const heading = members[0].family_heading;
    const list = element('ul');
    for (const program of members) {
      const button = element('button', { type: 'button', 'data-program': program.name, 'aria-pressed': 'false' },
        element('span', { class: 'name', text: program.name }),
        element('span', { class: 'summary', text: program.summary }));
      button.addEventListener('click', () => {
        choose(program.name, exampleValues(program));
        $('fields').querySelector('input')?.focus();
      });
      list.append(element('li', {}, button));
    }
    nav.append(element('section', { class: 'family' }, element('h2', { text: heading }), list));
  }
}

// ---- the form ----

// The example's items, one value per answer: a law's entries as an array.
function exampleValues(program) {
  const items = (state.examples[program.name] || '').split(/\s+/).filter((item) => item !== '');
  const values = {};
  let next = 0;
  for (const answer of program.answers) {
    if (answer.kind === 'law') {
      values[answer.key] = answer.items.map(() => items[next++] ?? '');
    } else {
      values[answer.key] = items[next++] ?? '';
    }
  }
  return values;
}


// The prompt's advice, "(any positive number)", and the bounds it names.
function adviceOf(answer) {
  const prompt = answer.prompt.trim().replace(/=$/, '').trim();
  // "(positive real number<=10)", "(<10000)": a bound closes the advice.
  const upper = prompt.match(/<(=?)\s*([0-9][0-9.]*(?:e[0-9]+)?)\s*\)/);
  return {
    prompt,
    positive: /positive|a>1|>initial/.test(prompt) || answer.key === 'a',
    upper: upper ? Number(upper[2]) - (upper[1] === '=' ? 0 : answer.kind === 'integer' ? 1 : 0) : Infinity,
  };
}

// A slider's scale for an answer: a range made from the example's value and the prompt's
// advice; rates and counts that span decades on a logarithmic scale, whole numbers in
// steps of one, a probability from 0 to 1.
function sliderScale(answer, example, entry = false) {
  const v = Number(example);
  if (entry) return { low: 0, high: 1, log: false, whole: false };
  const advice = adviceOf(answer);
  const whole = answer.kind === 'integer';
  let low, high, log;
  if (answer.key === 'seed') {
    low = v - 100; high = v + 100; log = false;
  } else if (/rate$/.test(answer.key) || answer.key === 'a' || answer.key === 'S' || answer.key === 'limit') {
    low = Math.max(whole ? 1 : 0, v / 10); high = v * 10; log = true;
  } else if (whole) {
    low = 1; high = Math.max(3 * v, v + 20); log = false;
  } else {
    low = v / 10; high = 3 * v; log = false;
  }
  if (!(v > 0) && answer.key !== 'seed') { low = 0; high = 10; log = false; }
  high = Math.min(high, advice.upper);
  if (!(high > low)) high = low + 1;
  return { low, high, log, whole };
}

const SLIDER_STEPS = 1000;

// A whole number on a linear scale moves in steps of one: its slider's positions are the
// numbers themselves.
const byOne = (scale) => scale.whole && !scale.log;

function sliderValue(scale, position) {
  if (byOne(scale)) return String(position);
  const f = position / SLIDER_STEPS;
  let v = scale.log ? scale.low * Math.pow(scale.high / scale.low, f) : scale.low + (scale.high - scale.low) * f;
  if (scale.whole) return String(Math.round(v));
  return String(Number(v.toPrecision(scale.log ? 3 : 3)));
}

function sliderPosition(scale, text) {
  const v = Number(text);
  if (byOne(scale)) return Number.isFinite(v) ? Math.round(Math.min(scale.high, Math.max(scale.low, v))) : scale.low;
  if (!Number.isFinite(v)) return SLIDER_STEPS / 2;
  const f = scale.log ? Math.log(Math.max(v, scale.low) / scale.low) / Math.log(scale.high / scale.low)
    : (v - scale.low) / (scale.high - scale.low);
  return Math.round(Math.min(1, Math.max(0, f)) * SLIDER_STEPS);
}

function slider(id, label, scale, input) {
  const [min, max] = byOne(scale) ? [Math.ceil(scale.low), Math.floor(scale.high)] : [0, SLIDER_STEPS];
  const range = element('input', { type: 'range', id, min, max, step: 1, 'aria-label': label, class: 'slider' });
  range.value = String(sliderPosition(scale, input.value));
  // A run follows the slider as it moves while runs are quick, else starts on release.
  range.addEventListener('input', () => {
    input.value = sliderValue(scale, Number(range.value));
    formChanged(input);
    if (state.lastRunMs < 150) {
      state.inputAt = performance.now();
      requestRun();
    }
  });
  range.addEventListener('change', () => {
    if (!(state.lastRunMs < 150)) {
      state.inputAt = performance.now();
      requestRun();
    }
  });
  input.addEventListener('input', () => { range.value = String(sliderPosition(scale, input.value)); });
  return range;
}

function labelNodes(program, answer) {
  const symbol = symbolOf(program, answer);
  const nodes = [element('span', { class: 'answer-name', text: answer.name.replace(/^./, (c) => c.toUpperCase()) })];
  nodes.push(' ', symbolElement(symbol));
  return nodes;
}

function choose(name, values, { run: runAfter = false } = {}) {
  const program = state.catalogue.find((p) => p.name === name);
  if (!program) return false;
  stopRun(false);
  state.program = program;
  state.held = [];
  for (const button of document.querySelectorAll('#programs button'))
    button.setAttribute('aria-pressed', String(button.dataset.program === name));
  $('program-name').textContent = program.name;
  document.title = `${program.name} — stochastic population processes`;
  $('program-summary').textContent = program.summary;
  $('chosen').textContent = program.name;
  // The list folds away once a program is chosen; its summary says which.
  $('program-list').open = false;
  const form = $('fields');
  form.replaceChildren();
  for (const answer of program.answers) {
    const refusal = element('p', { class: 'refusal', id: `refusal-${answer.key}`, role: 'alert' });
    const advice = adviceOf(answer);
    const example = exampleValues(program)[answer.key];
    if (answer.kind === 'law') {
      const group = element('fieldset', { class: 'answer law', id: `answer-${answer.key}`, 'data-key': answer.key },
        element('legend', {}, ...labelNodes(program, answer), element('code', { class: 'key', text: `--${answer.key}` })));
      const row = element('div', { class: 'law-items' });
      answer.items.forEach((item, i) => {
        const id = `answer-${answer.key}-${i}`;
        const input = element('input', { id, name: `${answer.key}.${i}`, inputmode: 'decimal', autocomplete: 'off',
          spellcheck: 'false', 'aria-describedby': `rest-${answer.key} refusal-${answer.key}` });
        input.value = values[answer.key]?.[i] ?? '';
        row.append(element('div', { class: 'law-item' }, element('label', { for: id, text: item }), input,
          slider(`slider-${answer.key}-${i}`, `${item} slider`, sliderScale(answer, example?.[i], true), input)));
      });
      group.append(row, element('p', { class: 'hint law-rest', id: `rest-${answer.key}`, 'aria-live': 'polite' }),
        element('p', { class: 'law-note', id: `law-note-${answer.key}`, 'aria-live': 'polite' }), refusal);
      form.append(group);
      continue;
    }
    const id = `answer-${answer.key}`;
    const input = element('input', { id, name: answer.key, autocomplete: 'off', spellcheck: 'false',
      inputmode: answer.kind === 'integer' ? 'numeric' : 'decimal', 'aria-describedby': `hint-${answer.key} refusal-${answer.key}` });
    input.value = values[answer.key] ?? '';
    form.append(element('div', { class: 'answer', 'data-key': answer.key },
      element('label', { for: id }, ...labelNodes(program, answer), element('code', { class: 'key', text: `--${answer.key}` })),
      element('div', { class: 'field-row' }, input,
        slider(`slider-${answer.key}`, `${answer.name} slider`, sliderScale(answer, example), input)),
      element('p', { class: 'hint', id: `hint-${answer.key}`, text: `${advice.prompt}: ${answer.kind_text}` }),
      refusal));
  }
  showPresets(program);
  showModel(program);
  clearRefusals();
  formChanged();
  $('program').hidden = false;
  $('results').hidden = true;
  $('hold-list').replaceChildren();
  $('page').dataset.state = 'ready';
  if (runAfter) requestRun();
  return true;
}

// The values of the form: each answer's field as typed, a law's entries as an array.
function formValues() {
  const values = {};
  for (const answer of state.program.answers) {
    values[answer.key] = answer.kind === 'law'
      ? answer.items.map((_, i) => $(`answer-${answer.key}-${i}`).value)
      : $(`answer-${answer.key}`).value;
  }
  return values;
}

function fillForm(values) {
  for (const answer of state.program.answers) {
    if (!(answer.key in values)) continue;
    if (answer.kind === 'law')
      answer.items.forEach((_, i) => {
        const input = $(`answer-${answer.key}-${i}`);
        input.value = values[answer.key][i] ?? '';
        input.dispatchEvent(new Event('input'));
      });
    else {
      const input = $(`answer-${answer.key}`);
      input.value = values[answer.key];
      input.dispatchEvent(new Event('input'));
    }
  }
  formChanged();
}

function clearRefusals() {
  for (const node of document.querySelectorAll('.refusal')) node.textContent = '';
  for (const node of document.querySelectorAll('#fields [aria-invalid]')) node.removeAttribute('aria-invalid');
  $('form-message').textContent = '';
}

// What a field holds: exactly one item, or why not.
function oneItem(text) {
  const item = text.trim();
  if (item === '') return { problem: 'is empty: give one number' };
  const parts = item.split(/[\s,]+/).filter((part) => part !== '');
  if (parts.length > 1 || /[\s,]/.test(item))
    return { problem: `holds ${parts.length > 1 ? `${parts.length} items` : 'more than one item'} ("${item}"): give one number` };
  return { item };
}

// Marks a field (or a law's entry) refused, with its line beside it.
function refuse(key, index, text) {
  const answer = state.program.answers.find((a) => a.key === key);
  if (!answer) return null;
  const box = $(`answer-${key}`);
  box.setAttribute('aria-invalid', 'true');
  const input = answer.kind === 'law'
    ? $(`answer-${key}-${index >= 0 ? Math.min(index, answer.items.length - 1) : 0}`)
    : box;
  input.setAttribute('aria-invalid', 'true');
  const refusal = $(`refusal-${key}`);
  refusal.textContent = refusal.textContent ? `${refusal.textContent} ${text}` : text;
  return input;
}

// The form's answers as the program's arguments, or the fields that do not hold one item.
function argumentsOf() {
  const args = [];
  const refused = [];
  for (const answer of state.program.answers) {
    if (answer.kind === 'law') {
      const entries = [];
      answer.items.forEach((item, i) => {
        const one = oneItem($(`answer-${answer.key}-${i}`).value);
        if (one.problem) refused.push([answer.key, i, `${item} ${one.problem}.`]);
        else entries.push(one.item);
      });
      args.push(`--${answer.key}`, entries.join(','));
    } else {
      const one = oneItem($(`answer-${answer.key}`).value);
      if (one.problem) refused.push([answer.key, -1, `${answer.name.replace(/^./, (c) => c.toUpperCase())} ${one.problem}.`]);
      args.push(`--${answer.key}`, one.item ?? '');
    }
  }
  return { args, refused };
}

// ---- the live law: what the program derives of it ----

function showLaws() {
  for (const answer of state.program.answers) {
    if (answer.kind !== 'law') continue;
    const entries = answer.items.map((_, i) => $(`answer-${answer.key}-${i}`).value.trim());
    const numbers = entries.map(Number);
    const rest = $(`rest-${answer.key}`);
    const fixed = answer.items.includes(`${answer.letter}(1)`) ? '' : `${answer.letter}(1) is 0; `;
    if (entries.some((e) => e === '' || !Number.isFinite(Number(e)))) {
      rest.textContent = `${fixed}${answer.letter}(4) is what the others leave of 1`;
      continue;
    }
    // The remainder as the program forms it: 1 minus the entries, one at a time.
    let remainder = 1;
    for (const p of numbers) remainder -= p;
    rest.textContent = `${fixed}${answer.letter}(4) = 1 − ${entries.join(' − ')} = ${exactText(roundAway(remainder * 1e9) / 1e9 + 0)}`;
  }
  checkLaws();
}

// The note the programs' own law code (the kit's, compiled as weblaw) writes on each law
// as typed, a moment after the typing stops, in a worker of its own: shown under the law,
// before Run.
const lawCheck = { timer: 0, id: 0, worker: null, pending: new Map() };

function checkLaws() {
  clearTimeout(lawCheck.timer);
  const program = state.program;
  lawCheck.timer = setTimeout(() => {
    for (const answer of program.answers.filter((a) => a.kind === 'law')) {
      const typed = answer.items.map((_, i) => oneItem($(`answer-${answer.key}-${i}`).value).item);
      const note = $(`law-note-${answer.key}`);
      if (typed.some((item) => item === undefined)) {
        note.textContent = '';
        continue;
      }
      // The entries p(0) to p(3) as the program uses them: a law without p(1) has it 0.
      const entries = [0, 1, 2, 3].map((k) => {
        const at = answer.items.indexOf(`${answer.letter}(${k})`);
        return at < 0 ? '0' : typed[at];
      });
      lawCheck.id += 1;
      lawCheck.pending.set(answer.key, lawCheck.id);
      helper().postMessage({ type: 'check', id: lawCheck.id, key: answer.key, args: [answer.letter, ...entries] });
    }
    askTheory();
  }, 100);
}

// The worker of the notes and numbers the page shows before a run, apart from the runs.
function helper() {
  if (!lawCheck.worker) {
    lawCheck.worker = new Worker('worker.js');
    lawCheck.worker.onmessage = (event) => (event.data.type === 'theory' ? showTheory(event.data) : showLawNote(event.data));
  }
  return lawCheck.worker;
}

// The theory's key numbers for the answers as they stand, from the theory library
// compiled to WebAssembly (webtheory): each answer that holds one item, by key.
function askTheory() {
  const args = [];
  for (const answer of state.program.answers) {
    const typed = answer.kind === 'law'
      ? answer.items.map((_, i) => oneItem($(`answer-${answer.key}-${i}`).value).item)
      : [oneItem($(`answer-${answer.key}`).value).item];
    if (typed.every((item) => item !== undefined)) args.push(`--${answer.key}`, typed.join(','));
  }
  lawCheck.theory = (lawCheck.theory || 0) + 1;
  helper().postMessage({ type: 'theory', id: lawCheck.theory, args });
}

function showTheory({ id, numbers, note }) {
  if (id !== lawCheck.theory || !state.program) return;
  const box = $('key-numbers');
  const symbols = modelOf(state.program).symbols;
  // The theory names the rates λ and μ; a program may name them otherwise.
  const named = (text) => text.replace(/λ/g, symbols.birth_rate || symbols.rate || 'λ').replace(/μ/g, symbols.death_rate || 'μ');
  const rows = numbers.map((n) => element('li', { 'data-name': n.name },
    element('span', { class: 'key-name' }, ...mathNodes(named(n.name))), ' ',
    element('strong', { text: n.value === null ? '—' : exactText(Number(n.value)) }),
    n.text ? element('span', { class: 'key-text' }, ' ', ...mathNodes(named(n.text))) : ''));
  box.replaceChildren(element('h3', { text: 'The theory for these answers' }), element('ul', {}, ...rows));
  if (note) box.append(element('p', { class: 'note', text: note }));
  box.hidden = rows.length === 0 && !note;
  box.dataset.id = String(id);
}

function showLawNote({ id, key, status, note }) {
  if (lawCheck.pending.get(key) !== id || !state.program) return;
  const box = $(`law-note-${key}`);
  if (!box) return;
  box.textContent = status === 3 ? `Before Run: ${note.replace(/^weblaw: /, '')}. The program runs with these entries as they stand.` : '';
  $(`answer-${key}`).dataset.probability = status === 3 ? 'no' : 'yes';
  lawCheck.pending.delete(key);
  if (lawCheck.pending.size === 0) $('fields').dataset.lawsChecked = String(id);
}

// ---- the link that reproduces a run ----

// #program=NAME&KEY=VALUE&...: each answer's value as typed, a law's entries joined by commas.
function linkOf(values = formValues(), extra = {}) {
  const parameters = new URLSearchParams({ program: state.program.name });
  for (const answer of state.program.answers) {
    const value = values[answer.key];
    parameters.set(answer.key, Array.isArray(value) ? value.join(',') : value);
  }
  for (const [key, value] of Object.entries(extra)) parameters.set(key, value);
  return `#${parameters}`;
}

function formChanged(changed = null) {
  if (!state.program) return;
  $('link').href = linkOf();
  showLaws();
  if (changed) {
    changed.removeAttribute('aria-invalid');
  }
  $('embed-code').value = embedCode();
}

// A link's values by key: what it holds of each answer, what the example gives for the
// rest, and a line for every part of it that the page could not use.
export function readLink(hash) {
  const parameters = new URLSearchParams(hash.replace(/^#/, ''));
  const problems = [];
  const name = parameters.get('program');
  if (name === null) return { program: null, problems };
  let program = state.catalogue.find((p) => p.name === name);
  if (!program) {
    problems.push(`The link names a program "${name}" that the page does not have; it opened ${state.catalogue[0].name} instead.`);
    program = state.catalogue[0];
  }
  const values = exampleValues(program);
  const known = new Set(['program', 'view', 'preset', 'run']);
  for (const [key, value] of parameters) {
    if (known.has(key)) continue;
    const answer = program.answers.find((a) => a.key === key);
    if (!answer) {
      problems.push(`The link's key "${key}" is not an answer of ${program.name}; it was left out.`);
      continue;
    }
    if (answer.kind === 'law') {
      const entries = value.split(',');
      if (entries.length !== answer.items.length) {
        problems.push(`The link's ${key} holds ${entries.length} entr${entries.length === 1 ? 'y' : 'ies'} ("${value}") but the law has ${answer.items.length} (${answer.items.join(', ')}); the example's law was kept.`);
        continue;
      }
      const bad = entries.filter((e) => !isNumberText(e));
      if (bad.length > 0) {
        problems.push(`The link's ${key} holds "${bad[0]}", which is not a number; the example's law was kept.`);
        continue;
      }
      values[key] = entries;
    } else {
      if (!isNumberText(value)) {
        problems.push(`The link's ${key} "${value}" is not a number; the example's ${key} was kept.`);
        continue;
      }
      values[key] = value;
    }
  }
  const preset = parameters.get('preset');
  return { program, values, problems, view: parameters.get('view'), preset, run: parameters.get('run') };
}

// One item the programs read as a number: digits, a decimal point, an exponent, a sign,
// hexadecimal, inf or nan; the program itself judges it.
function isNumberText(text) {
  return /^[+-]?(?:(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?|0[xX][0-9a-fA-F.]+(?:[pP][+-]?[0-9]+)?|inf(?:inity)?|nan)$/i.test(text.trim());
}

function followLink() {
  const link = readLink(location.hash);
  if (!link.program) return false;
  if (link.preset) {
    const preset = modelOf(link.program).presets.find((p) => p.name === link.preset);
    if (preset) Object.assign(link.values, presetValues(link.program, preset));
    else link.problems.push(`The link's preset "${link.preset}" is not one of ${link.program.name}'s; it was left out.`);
  }
  document.body.classList.toggle('compact', link.view === 'compact');
  choose(link.program.name, link.values);
  const message = $('link-message');
  message.replaceChildren(...link.problems.map((text) => element('p', { text })));
  message.hidden = link.problems.length === 0;
  if (link.run === '1' || link.view === 'compact') requestRun();
  return true;
}

// The HTML of an iframe that opens this program with these answers, compactly.
function embedCode() {
  const base = location.href.replace(/#.*$/, '');
  const url = `${base}${linkOf(formValues(), { view: 'compact' })}`;
  return `<iframe src="${url.replace(/&/g, '&amp;').replace(/"/g, '&quot;')}" title="${state.program.name}" width="800" height="720" loading="lazy"></iframe>`;
}

// ---- presets and the model's text ----

function presetValues(program, preset) {
  const values = {};
  for (const [key, value] of Object.entries(preset.answers))
    values[key] = Array.isArray(value) ? value.map(String) : String(value);
  return values;
}

function showPresets(program) {
  const box = $('presets');
  box.replaceChildren();
  const presets = modelOf(program).presets;
  box.hidden = presets.length === 0;
  for (const preset of presets) {
    const button = element('button', { type: 'button', 'data-preset': preset.name, title: preset.what || '' });
    button.append(...mathNodes(preset.name));
    button.addEventListener('click', () => {
      fillForm(presetValues(program, preset));
      clearRefusals();
      requestRun();
    });
    box.append(button);
  }
  if (presets.length > 0) box.prepend(element('span', { class: 'presets-label', text: 'Presets:' }));
}

// Text with formulas between dollar signs set by KaTeX.
function richText(tag, text) {
  const node = element(tag);
  text.split(/(\$[^$]+\$)/).forEach((part) => {
    if (part.startsWith('$') && part.endsWith('$') && part.length > 2) {
      node.append(texElement(part.slice(1, -1)));
    } else {
      node.append(part);
    }
  });
  return node;
}

function showModel(program) {
  const model = modelOf(program);
  const box = $('model');
  box.replaceChildren();
  for (const paragraph of (model.text || '').split(/\n\n/).filter(Boolean))
    box.append(richText('p', paragraph));
  const files = element('ul', { class: 'model-files' });
  for (const file of program.files)
    files.append(element('li', {}, element('code', { text: file.name }), `: ${file.holds}`));
  box.append(element('p', { text: 'What it writes:' }), files);
  if (model.reference)
    box.append(element('p', {}, element('a', { href: `reference.html#${model.reference}`, target: '_blank', rel: 'noopener',
      text: `${program.name} in the programs' reference` })));
}

// ---- the run ----

function newWorker() {
  const worker = new Worker('worker.js');
  worker.onerror = (event) => {
    event.preventDefault();
    finishRun();
    $('form-message').textContent = `the run could not start: ${event.message}`;
    $('page').dataset.state = 'failed';
  };
  return worker;
}

function finishRun() {
  state.busy = false;
  $('stop').disabled = true;
  $('run').disabled = false;
  $('progress').textContent = '';
}

// Stops the run under way (the worker ends at once; a new one waits for the next run).
function stopRun(announce = true) {
  state.queued = false;
  if (!state.busy) return;
  state.worker.terminate();
  state.worker = null;
  finishRun();
  if (announce) {
    $('form-message').textContent = 'Stopped: the run was ended before it finished, and nothing was kept.';
    $('page').dataset.state = 'stopped';
  }
}

// A run as soon as the worker is free: a slider moved while a run is under way runs
// once more with the latest answers when that run ends.
function requestRun() {
  if (state.busy) {
    state.queued = true;
    return;
  }
  run();
}

function run() {
  clearRefusals();
  formChanged();
  const program = state.program;
  const { args, refused } = argumentsOf();
  if (refused.length > 0) {
    let first = null;
    for (const [key, index, text] of refused) {
      const input = refuse(key, index, text);
      first = first || input;
    }
    first?.focus();
    $('page').dataset.state = 'refused';
    return;
  }
  if (!state.worker) state.worker = newWorker();
  const worker = state.worker;
  const started = performance.now();
  const inputAt = state.inputAt;
  state.inputAt = null;
  const lines = [];
  state.busy = true;
  $('run').disabled = true;
  $('stop').disabled = false;
  $('progress').textContent = 'running…';
  $('page').dataset.state = 'running';
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'progress') {
      $('progress').textContent = message.text;
    } else if (message.type === 'line') {
      lines.push(message.text);
    } else if (message.type === 'ended') {
      finishRun();
      ended(program, args, message, lines, started, inputAt);
      if (state.queued) {
        state.queued = false;
        run();
      }
    }
  };
  worker.postMessage({ program: program.name, args, described: program.files.map((f) => f.name), description: program });
}

// A refusal's line: "PROGRAM: WHERE: TEXT", WHERE one key, a law's entry KEY[i], several
// keys joined by commas, or "-" for none.
const WHERE = /^(-|[A-Za-z0-9_]+(?:\[[0-9]+\])?(?:,[A-Za-z0-9_]+(?:\[[0-9]+\])?)*): /;

export function refusalOf(programName, line) {
  const prefix = `${programName}: `;
  const rest = line.startsWith(prefix) ? line.slice(prefix.length) : line;
  const match = rest.match(WHERE);
  if (!match) return { places: [], text: rest };
  const text = rest.slice(match[0].length);
  if (match[1] === '-') return { places: [], text };
  const places = match[1].split(',').map((place) => {
    const entry = place.match(/^([A-Za-z0-9_]+)(?:\[([0-9]+)\])?$/);
    return { key: entry[1], index: entry[2] === undefined ? -1 : Number(entry[2]) };
  });
  return { places, text };
}

function showRefusal(program, lines) {
  let first = null;
  for (const line of lines) {
    const { places, text } = refusalOf(program.name, line);
    const known = places.filter((place) => program.answers.some((a) => a.key === place.key));
    if (known.length === 0) {
      $('form-message').textContent = text;
      continue;
    }
    for (const place of known) {
      const input = refuse(place.key, place.index, text);
      first = first || input;
    }
  }
  first?.focus();
}

const decoder = new TextDecoder();

function ended(program, args, message, lines, started, inputAt) {
  const ranMs = performance.now() - started;
  if (message.status !== 0) {
    if (message.status === 2) showRefusal(program, lines);
    else $('form-message').textContent = `${program.name} ended with status ${message.status}: ${lines.join(' ')}`;
    $('page').dataset.state = message.status === 2 ? 'refused' : 'failed';
    return;
  }
  state.lastRunMs = ranMs;
  const recordFile = message.files.find((file) => file.name === 'run.json');
  const record = JSON.parse(decoder.decode(recordFile.bytes));
  const heading = `${program.name}: ${answersText(program, record)}`;
  state.run = { program, record, heading, files: message.files, pictures: message.pictures, values: formValues() };
  const results = $('results');
  results.hidden = false;
  $('result-title').textContent = '';
  $('result-title').append(`${program.name}: `, ...answersNodes(program, record));
  $('result-title').dataset.text = heading;
  const prefix = `${program.name}: `;
  const notes = [...lines.map((line) => (line.startsWith(prefix) ? line.slice(prefix.length) : line)), ...message.pictureNotes];
  $('notes').replaceChildren(...notes.map((line) => mathElement('p', line, 'note')));
  const report = message.files.find((file) => file.name === 'datax.dat');
  $('report').textContent = report ? decoder.decode(report.bytes) : '';
  $('console').textContent = decoder.decode(message.console);
  $('console-caption').textContent = program.console_items
    ? modelOf(program).console
    : 'This program writes nothing more on its console once its answers are given by key.';
  showFiles(program, message.files);
  relabelHeld();
  showHeldList();
  showPictures();
  // On a phone the results stand below the form: a run asked for by Run or a preset
  // brings them into view; one that follows a slider leaves the slider where it is.
  if (inputAt === null && window.matchMedia('(max-width: 44rem)').matches)
    results.scrollIntoView({ block: 'start' });
  requestAnimationFrame(() => {
    const drawnMs = performance.now() - started;
    window.webEdition.timings.push({ program: program.name, ranMs, drawnMs, runMs: message.runMs, picturesMs: message.drawingMs,
      fromInputMs: inputAt === null ? null : performance.now() - inputAt });
    results.dataset.drawnMs = drawnMs.toFixed(0);
    $('page').dataset.state = 'done';
  });
}

function download(name, blob) {
  const url = URL.createObjectURL(blob);
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function showFiles(program, files) {
  const list = $('files');
  list.replaceChildren();
  for (const file of files) {
    const button = element('button', { type: 'button', 'data-file': file.name, text: `${file.name} (${file.bytes.length} bytes)` });
    button.addEventListener('click', () => download(file.name, new Blob([file.bytes], { type: 'text/plain' })));
    list.append(element('li', {}, button));
  }
}

// The whole run as one archive: every file it wrote and every picture, as SVG and PNG.
async function downloadArchive() {
  const { program, files } = state.run;
  const entries = [...files];
  for (const chart of state.charts) {
    const base = chart.picture.file.replace(/\.[^.]*$/, '');
    const svg = chartSvg(chart);
    entries.push({ name: `${base}.svg`, bytes: new TextEncoder().encode(svg) });
    entries.push({ name: `${base}.png`, bytes: new Uint8Array(await (await pngOf(svg)).arrayBuffer()) });
  }
  download(`${program.name}-run.zip`, zipOf(entries, `${program.name}-run`));
}

// ---- the pictures ----

// The legend's entries of a picture: its series and the held curves.
function legendOf(picture, held) {
  const entries = picture.series.map((s) => ({ label: s.label, role: s.role, look: s.look,
    points: s.points }));
  for (const h of held) entries.push({ label: h.label, role: 'sample', look: 'line', held: h.held, hold: h.hold });
  return entries;
}

function chartSvg(chart) {
  const run = state.run;
  return chart.svg([chart.picture.title, answersText(run.program, run.record)], legendOf(chart.picture, chart.held));
}

// The held curves for a picture: the main series of each held run's same file.
function heldFor(picture) {
  const held = [];
  state.held.forEach((hold, i) => {
    const s = hold.series[picture.file];
    if (s) held.push({ ...s, role: 'sample', held: i, label: hold.label, hold });
  });
  return held;
}

function pictureHeight() {
  return window.matchMedia('(max-width: 44rem)').matches ? 240 : 320;
}

function showPictures() {
  const run = state.run;
  const box = $('pictures');
  for (const chart of state.charts) chart.destroy();
  state.charts = [];
  box.replaceChildren();
  for (const picture of run.pictures) {
    const held = heldFor(picture);
    const frame = element('div', { class: 'chart' });
    const readout = element('p', { class: 'readout', 'aria-live': 'off' });
    const legend = element('ul', { class: 'legend' });
    for (const entry of legendOf(picture, held)) {
      const swatch = element('span', { class: `swatch ${entry.role} ${entry.look}`, 'aria-hidden': 'true' });
      if (entry.held !== undefined) swatch.style.borderTopColor = HELD[entry.held % HELD.length];
      const li = element('li', { 'data-role': entry.held !== undefined ? 'held' : entry.role, 'data-label': entry.label },
        swatch, ...(entry.hold ? heldNodes(entry.hold) : mathNodes(entry.label)));
      if (entry.points > 10000 && entry.held === undefined) li.append(` (${entry.points} points)`);
      legend.append(li);
    }
    const svgButton = element('button', { type: 'button', class: 'picture-download', 'data-format': 'svg', text: 'SVG' });
    const pngButton = element('button', { type: 'button', class: 'picture-download', 'data-format': 'png', text: 'PNG' });
    const figure = element('figure', { 'data-file': picture.file },
      element('figcaption', { 'data-title': picture.title, 'data-answers': answersText(run.program, run.record) },
        mathElement('strong', picture.title, 'picture-title'), ` (${picture.file})`,
        element('br'), element('span', { class: 'answers' }, ...answersNodes(run.program, run.record))),
      frame, readout, legend, ...picture.notes.map((note) => mathElement('p', note, 'note')),
      element('p', { class: 'picture-actions' }, 'Download the picture: ', svgButton, ' ', pngButton,
        element('span', { class: 'hint', text: ' Drag across it to zoom, double-click to see it whole.' })));
    box.append(figure);
    const chart = drawPicture(frame, picture, { held, readout, height: pictureHeight() });
    chart.held = held;
    state.charts.push(chart);
    const base = picture.file.replace(/\.[^.]*$/, '');
    svgButton.addEventListener('click', () => download(`${base}.svg`, new Blob([chartSvg(chart)], { type: 'image/svg+xml' })));
    pngButton.addEventListener('click', async () => download(`${base}.png`, await pngOf(chartSvg(chart))));
  }
  $('hold').disabled = false;
}

// ---- holding runs for comparison ----

const MAX_HELD = 6;

// Which answers of a held run differ from the current ones, for its label: [symbol, value].
function differences(program, held, current) {
  const parts = [];
  for (const answer of program.answers) {
    const a = held[answer.key], b = current[answer.key];
    if (JSON.stringify(a) === JSON.stringify(b)) continue;
    parts.push([symbolOf(program, answer), Array.isArray(a) ? `(${a.join(', ')})` : a]);
  }
  return parts;
}

// A held run's label as nodes, its symbols typeset as in the form.
function heldNodes(hold) {
  const nodes = [`held ${hold.number}: `];
  if (hold.differences.length === 0) nodes.push('the same answers');
  hold.differences.forEach(([symbol, value], i) => {
    if (i > 0) nodes.push(', ');
    nodes.push(symbolElement(symbol), ` = ${value}`);
  });
  return nodes;
}

function hold() {
  const run = state.run;
  if (!run) return;
  if (state.held.length >= MAX_HELD) state.held.shift();
  const series = {};
  for (const picture of run.pictures) {
    const main = picture.series.find((s) => s.role === 'sample');
    if (main) series[picture.file] = { x: main.x, y: main.y, high: main.high, look: main.look === 'boxes' ? 'line' : main.look };
  }
  state.held.push({ values: run.values, series, label: '' });
  relabelHeld();
  showPictures();
  showHeldList();
}

function relabelHeld() {
  const current = state.run ? state.run.values : formValues();
  state.held.forEach((h, i) => {
    h.number = i + 1;
    h.differences = differences(state.program, h.values, current);
    h.label = `held ${h.number}: ${h.differences.map(([symbol, value]) => `${symbol} = ${value}`).join(', ') || 'the same answers'}`;
  });
}

function showHeldList() {
  const list = $('hold-list');
  list.replaceChildren(...state.held.map((h, i) => {
    const swatch = element('span', { class: 'swatch held', 'aria-hidden': 'true' });
    swatch.style.borderTopColor = HELD[i % HELD.length];
    return element('li', { 'data-label': h.label }, swatch, ...heldNodes(h));
  }));
  $('clear-held').disabled = state.held.length === 0;
}

// ---- start ----

// The service worker that keeps the page's files, so that the page works offline once
// loaded; a page opened where there are none (a file, an old browser) works online only.
async function keepOffline() {
  if (!('serviceWorker' in navigator)) return;
  try {
    const { version } = await (await fetch('offline.json')).json();
    await navigator.serviceWorker.register(`offline.js?v=${version}`);
    await navigator.serviceWorker.ready;
    window.webEdition.offline = true;
  } catch {
    window.webEdition.offline = false;
  }
}

async function start() {
  const [catalogue, examples, models] = await Promise.all(['catalogue.json', 'examples.json', 'models.json']
    .map((file) => fetch(file).then((response) => response.json())));
  state.catalogue = catalogue;
  state.examples = examples;
  state.models = models;
  showProgramList();
  $('answers').addEventListener('submit', (event) => {
    event.preventDefault();
    stopRun(false);
    run();
  });
  $('answers').addEventListener('input', (event) => formChanged(event.target));
  $('stop').addEventListener('click', () => stopRun(true));
  $('example').addEventListener('click', () => { fillForm(exampleValues(state.program)); clearRefusals(); });
  $('hold').addEventListener('click', hold);
  $('clear-held').addEventListener('click', () => { state.held = []; showHeldList(); if (state.run) showPictures(); });
  $('archive').addEventListener('click', downloadArchive);
  $('embed-copy').addEventListener('click', () => { $('embed-code').select(); navigator.clipboard?.writeText($('embed-code').value).catch(() => {}); });
  window.addEventListener('hashchange', followLink);
  let resizing = 0;
  new ResizeObserver(() => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(() => {
      for (const chart of state.charts) chart.resize(chart.plot.root.parentElement.clientWidth, pictureHeight());
    });
  }).observe($('pictures'));
  if (!followLink()) {
    choose(catalogue[0].name, exampleValues(catalogue[0]));
    $('program-list').open = true;
  }
  $('page').dataset.state = 'ready';
  keepOffline();
}

start();
