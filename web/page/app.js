// The page: the programs by family, a form for the chosen program made from its
// --describe and filled with its bundled example, the run in a worker, and its report,
// console, pictures and files. The program itself checks the answers: a refusal is its
// own line, shown beside the field it names.
import { drawPicture, legendStyle } from './plot.js';
import { zipOf } from './zip.js';

const $ = (id) => document.getElementById(id);
const state = { catalogue: [], examples: {}, program: null, worker: null, run: null };

// What the page measured of the last run, for the tests and the curious.
window.webEdition = { timings: [] };

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'text') node.textContent = value;
    // Through the style object, which the page's content security policy allows where
    // it refuses a style attribute.
    else if (name === 'style') node.style.cssText = value;
    else node.setAttribute(name, value);
  }
  node.append(...children);
  return node;
}

// ---- the program list ----

function showProgramList() {
  const nav = $('programs');
  nav.replaceChildren();
  // The families in the catalogue's order, each under the heading its programs give.
  const families = [...new Set(state.catalogue.map((p) => p.family))];
  for (const family of families) {
    const programs = state.catalogue.filter((p) => p.family === family);
    const heading = programs[0].family_heading;
    const list = element('ul');
    for (const program of programs) {
      const button = element('button', { type: 'button', 'data-program': program.name, 'aria-pressed': 'false' },
        element('span', { class: 'name', text: program.name }),
        element('span', { class: 'summary', text: program.summary }));
      button.addEventListener('click', () => {
        choose(program.name, exampleItems(program.name));
        $('answers').querySelector('input')?.focus();
      });
      list.append(element('li', {}, button));
    }
    nav.append(element('section', { class: 'family' }, element('h2', { text: heading }), list));
  }
}

// ---- the form ----

function exampleItems(name) {
  return (state.examples[name] || '').split(/\s+/).filter((item) => item !== '');
}

// Every answer's fields, in the order the dialogue asks them: an offspring law is one
// group of fields, one per probability.
function fieldsOf(program) {
  const fields = [];
  for (const answer of program.answers) {
    if (answer.kind === 'law')
      answer.items.forEach((item, i) => fields.push({ answer, item, id: `answer-${answer.key}-${i}` }));
    else
      fields.push({ answer, id: `answer-${answer.key}` });
  }
  return fields;
}

function choose(name, items) {
  const program = state.catalogue.find((p) => p.name === name);
  if (!program)
    return;
  stop();
  state.program = program;
  for (const button of document.querySelectorAll('#programs button'))
    button.setAttribute('aria-pressed', String(button.dataset.program === name));
  $('program-name').textContent = program.name;
  $('program-summary').textContent = program.summary;
  const form = $('fields');
  form.replaceChildren();
  const fields = fieldsOf(program);
  let next = 0;
  for (const answer of program.answers) {
    const message = element('p', { class: 'refusal', id: `refusal-${answer.key}`, role: 'alert' });
    if (answer.kind === 'law') {
      const group = element('fieldset', { class: 'answer law', id: `answer-${answer.key}`, 'data-key': answer.key },
        element('legend', { text: answer.name }));
      const row = element('div', { class: 'law-items' });
      answer.items.forEach((item, i) => {
        const id = `answer-${answer.key}-${i}`;
        const input = element('input', { id, name: `${answer.key}.${i}`, inputmode: 'decimal', autocomplete: 'off',
          spellcheck: 'false', 'aria-describedby': `refusal-${answer.key}` });
        input.value = items[next++] ?? '';
        row.append(element('label', { for: id }, element('span', { text: item }), input));
      });
      const rest = `the rest of 1 is ${answer.letter}(4)`;
      const fixed = answer.items.includes(`${answer.letter}(1)`) ? '' : `${answer.letter}(1) is 0; `;
      group.append(row, element('p', { class: 'hint', text: fixed + rest }), message);
      form.append(group);
      continue;
    }
    const id = `answer-${answer.key}`;
    const input = element('input', { id, name: answer.key, autocomplete: 'off', spellcheck: 'false',
      inputmode: answer.kind === 'integer' ? 'numeric' : 'decimal', 'aria-describedby': `hint-${answer.key} refusal-${answer.key}` });
    input.value = items[next++] ?? '';
    form.append(element('div', { class: 'answer', 'data-key': answer.key },
      element('label', { for: id, text: answer.name }),
      input,
      element('p', { class: 'hint', id: `hint-${answer.key}`, text: `${answer.prompt.trim().replace(/=$/, '').trim()}: ${answer.kind_text}` }),
      message));
  }
  state.fields = fields;
  clearRefusals();
  updateLink();
  $('program').hidden = false;
}

function items() {
  return state.fields.map((field) => document.getElementById(field.id).value.trim());
}

function clearRefusals() {
  for (const node of document.querySelectorAll('.refusal')) node.textContent = '';
  for (const node of document.querySelectorAll('[aria-invalid]')) node.removeAttribute('aria-invalid');
  $('form-message').textContent = '';
}

// ---- the link that reproduces a run ----

// #program=NAME&KEY=ITEM&...: each answer's items exactly as typed, a law's joined by commas.
function linkOf() {
  const parameters = new URLSearchParams({ program: state.program.name });
  const values = items();
  let next = 0;
  for (const answer of state.program.answers) {
    const count = answer.kind === 'law' ? answer.items.length : 1;
    parameters.set(answer.key, values.slice(next, next + count).join(','));
    next += count;
  }
  return `#${parameters}`;
}

function updateLink() {
  $('link').href = linkOf();
}

// A link's items by their keys; an answer the link leaves out keeps its example items.
function itemsFromLink(program, parameters) {
  const example = exampleItems(program.name);
  const result = [];
  let next = 0;
  for (const answer of program.answers) {
    const count = answer.kind === 'law' ? answer.items.length : 1;
    const given = parameters.get(answer.key);
    const items = given === null ? example.slice(next, next + count) : given.split(',');
    for (let i = 0; i < count; i++)
      result.push(items[i] ?? '');
    next += count;
  }
  return result;
}

function followLink() {
  const parameters = new URLSearchParams(location.hash.slice(1));
  const name = parameters.get('program');
  const program = state.catalogue.find((p) => p.name === name);
  if (program) {
    choose(name, itemsFromLink(program, parameters));
    return true;
  }
  return false;
}

// ---- the run ----

function stop() {
  if (state.worker) {
    state.worker.terminate();
    state.worker = null;
  }
  $('stop').disabled = true;
  $('run').disabled = false;
}

function showProgress(text) {
  $('progress').textContent = text;
}

// What a refusal names: its line is "PROGRAM: WHERE: TEXT", and WHERE is "-" (no single
// answer), an answer's key, "KEY[i]" for item i of a law, or several of these joined by ",".
// The answers it names, each with the item named (-1 for the whole answer), and its words;
// null when the line is not a refusal of this program's answers.
function refusalPlace(line) {
  const found = /^(-|[A-Za-z0-9_]+(\[[0-9]+\])?(,[A-Za-z0-9_]+(\[[0-9]+\])?)*): /.exec(line);
  if (!found) return null;
  const text = line.slice(found[0].length);
  if (found[1] === '-') return { places: [], text };
  const places = [];
  for (const place of found[1].split(',')) {
    const [, key, item] = /^([A-Za-z0-9_]+)(?:\[([0-9]+)\])?$/.exec(place);
    const answer = state.program.answers.find((a) => a.key === key);
    if (!answer) return null;
    places.push({ answer, item: item === undefined ? -1 : Number(item) });
  }
  return { places, text };
}

function showRefusal(lines) {
  const prefix = `${state.program.name}: `;
  for (const full of lines) {
    const line = full.startsWith(prefix) ? full.slice(prefix.length) : full;
    const named = refusalPlace(line);
    if (!named || named.places.length === 0) {
      $('form-message').textContent = named ? named.text : line;
      continue;
    }
    for (const [at, { answer, item }] of named.places.entries()) {
      $(`refusal-${answer.key}`).textContent = named.text;
      const field = $(`answer-${answer.key}`);
      field.setAttribute('aria-invalid', 'true');
      const input = item >= 0 ? $(`answer-${answer.key}-${item}`) : field.tagName === 'INPUT' ? field : field.querySelector('input');
      input.setAttribute('aria-invalid', 'true');
      if (at === 0) input.focus();
    }
  }
}

function run() {
  stop();
  clearRefusals();
  updateLink();
  $('results').hidden = true;
  const program = state.program;
  const answers = `${items().join(' ')}\n`;
  const started = performance.now();
  const worker = new Worker('worker.js');
  state.worker = worker;
  const lines = [];
  $('run').disabled = true;
  $('stop').disabled = false;
  showProgress('running…');
  $('page').dataset.state = 'running';
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'progress') {
      showProgress(message.text);
    } else if (message.type === 'line') {
      lines.push(message.text);
    } else if (message.type === 'ended') {
      worker.terminate();
      state.worker = null;
      $('stop').disabled = true;
      $('run').disabled = false;
      showProgress('');
      ended(program, answers, message, lines, started);
    }
  };
  worker.onerror = (event) => {
    stop();
    $('form-message').textContent = `the run could not start: ${event.message}`;
    $('page').dataset.state = 'failed';
  };
  worker.postMessage({ program: program.name, answers, described: program.files.map((f) => f.name),
    description: program });
}

function stopRun() {
  if (!state.worker)
    return;
  stop();
  showProgress('');
  $('form-message').textContent = 'Stopped: the run was ended before it finished, and nothing was kept.';
  $('page').dataset.state = 'stopped';
}

const decoder = new TextDecoder();

function ended(program, answers, message, lines, started) {
  const ranMs = performance.now() - started;
  if (message.status !== 0) {
    if (message.status === 2)
      showRefusal(lines);
    else
      $('form-message').textContent = `${program.name} ended with status ${message.status}: ${lines.join(' ')}`;
    $('page').dataset.state = message.status === 2 ? 'refused' : 'failed';
    return;
  }
  const results = $('results');
  results.hidden = false;
  $('result-title').textContent = `${program.name}: ${titleAnswers(program)}`;
  $('notes').replaceChildren(...lines.map((line) => element('p', { class: 'note', text: line })));
  const report = message.files.find((file) => file.name === 'datax.dat');
  $('report').textContent = report ? decoder.decode(report.bytes) : '';
  $('console').textContent = decoder.decode(message.console);
  showFiles(program, message.files);
  showPictures(program, message.pictures);
  $('notes').append(...message.pictureNotes.map((line) => element('p', { class: 'note', text: line })));
  // The time from Run to the pictures drawn, once the page has painted them.
  requestAnimationFrame(() => {
    const drawnMs = performance.now() - started;
    window.webEdition.timings.push({ program: program.name, ranMs, drawnMs, picturesMs: message.drawingMs });
    results.dataset.drawnMs = drawnMs.toFixed(0);
    $('page').dataset.state = 'done';
  });
  results.scrollIntoView({ block: 'start' });
}

function titleAnswers(program) {
  const parameters = new URLSearchParams(linkOf().slice(1));
  return program.answers.map((answer) => `${answer.key} = ${parameters.get(answer.key)}`).join(', ');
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
  $('archive').onclick = () => download(`${program.name}-run.zip`, zipOf(files, `${program.name}-run`));
}

const pictureFigures = [];

function showPictures(program, pictures) {
  const box = $('pictures');
  box.replaceChildren();
  pictureFigures.length = 0;
  for (const picture of pictures) {
    const canvas = element('canvas', { role: 'img', 'aria-label': `${picture.title}: ${picture.ylabel} against ${picture.xlabel}` });
    const legend = element('ul', { class: 'legend' },
      ...picture.series.map((s) => element('li', { 'data-role': s.role },
        element('span', { class: 'swatch', style: legendStyle(s) }),
        `${s.label}${s.points > s.x.length ? ` (${s.points} points, drawn by pixel column)` : ''}`)));
    const notes = picture.notes.map((note) => element('p', { class: 'note', text: note }));
    const figure = element('figure', { 'data-file': picture.file },
      element('figcaption', {}, element('strong', { text: picture.title }), ` (${picture.file})`,
        element('br'), element('span', { class: 'answers', text: picture.subtitle || `${program.name}: ${titleAnswers(program)}` })),
      canvas, legend, ...notes);
    box.append(figure);
    pictureFigures.push([canvas, picture]);
    drawPicture(canvas, picture);
  }
}

// ---- start ----

async function start() {
  const [catalogue, examples] = await Promise.all([
    fetch('catalogue.json').then((response) => response.json()),
    fetch('examples.json').then((response) => response.json()),
  ]);
  state.catalogue = catalogue;
  state.examples = examples;
  showProgramList();
  $('answers').addEventListener('submit', (event) => {
    event.preventDefault();
    run();
  });
  $('answers').addEventListener('input', () => updateLink());
  $('stop').addEventListener('click', stopRun);
  $('example').addEventListener('click', () => choose(state.program.name, exampleItems(state.program.name)));
  window.addEventListener('hashchange', followLink);
  let resizing = 0;
  new ResizeObserver(() => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(() => pictureFigures.forEach(([canvas, picture]) => drawPicture(canvas, picture)));
  }).observe($('pictures'));
  if (!followLink())
    choose(catalogue[0].name, exampleItems(catalogue[0].name));
  $('page').dataset.state = 'ready';
}

start();
