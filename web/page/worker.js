// The runs of the page, away from the page so that it keeps answering: each run is the
// program's WebAssembly module, a fresh instance in a folder of its own in memory, given
// its answers by key on its command line (so it writes no prompts), its standard error a
// terminal so that it shows its progress as a console does. The worker stays for the
// next run: each program's code is fetched and compiled once, and every run instantiates
// it afresh, so no run sees another's state. What a run writes comes back as messages:
//   {type: 'progress', text}            the progress line the terminal would show now
//   {type: 'line', text}                a line of standard error (a refusal, a note)
//   {type: 'ended', status, console, errors, files: [{name, bytes}], pictures, pictureNotes}
// A run is stopped by terminating the worker.
'use strict';
importScripts('program-run.js', 'pictures.js');

const FOLDER = '/run';
// What the terminal's progress line begins with each time it is redrawn or cleared.
const REDRAW = '\r\x1b[K';

// Standard error, cut into the progress line's redraws and whole lines.
function errorStream() {
  const decoder = new TextDecoder();
  let pending = '';
  const all = [];
  return {
    all,
    write(bytes) {
      all.push(bytes);
      pending += decoder.decode(bytes, { stream: true });
      for (;;) {
        const redraw = pending.indexOf(REDRAW);
        const newline = pending.indexOf('\n');
        if (redraw < 0 && newline < 0)
          break;
        if (redraw >= 0 && (newline < 0 || redraw < newline)) {
          const before = pending.slice(0, redraw);
          if (before !== '')
            postMessage({ type: 'progress', text: before });
          pending = pending.slice(redraw + REDRAW.length);
          const next = pending.search(/\r\x1b\[K|\n/);
          if (next < 0) {
            // The progress line as it stands until the next redraw.
            postMessage({ type: 'progress', text: pending });
            break;
          }
          continue;
        }
        postMessage({ type: 'line', text: pending.slice(0, newline) });
        pending = pending.slice(newline + 1);
      }
    },
  };
}

function joined(chunks) {
  const total = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// The files the run left in its folder, in the order the program describes them, the
// others (its record) after them.
function filesLeft(FS, described) {
  const names = FS.readdir(FOLDER).filter((name) => name !== '.' && name !== '..');
  const rank = (name) => {
    const at = described.indexOf(name);
    return at < 0 ? described.length : at;
  };
  names.sort((a, b) => rank(a) - rank(b) || (a < b ? -1 : a > b ? 1 : 0));
  return names.map((name) => ({ name, bytes: FS.readFile(`${FOLDER}/${name}`) }));
}

// A file in the module's memory grows by doubling its storage. The module's own rule
// grows a file past 1 MiB by an eighth at a time, copying it each time, which makes a
// path of millions of lines take several times its native time; the bytes written are
// the same either way.
function growByDoubling(FS) {
  const memory = FS.filesystems.MEMFS;
  memory.expandFileStorage = (node, wanted) => {
    const had = node.contents ? node.contents.length : 0;
    if (had >= wanted) return;
    const old = node.contents;
    node.contents = new Uint8Array(Math.max(wanted, 2 * had, 256));
    if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
  };
}

// Each module once: its loader's factory and its compiled code. A run instantiates the
// compiled code afresh, so its memory and static state are its own.
const modules = new Map();

function moduleOf(name) {
  if (!modules.has(name)) {
    importScripts(`programs/${name}.js`);
    const code = WebAssembly.compileStreaming(fetch(`programs/${name}.wasm`));
    modules.set(name, { factory: self.createProgram, code });
  }
  return modules.get(name);
}

// The settings that make a factory instantiate the module's compiled code.
function compiled(name) {
  const { factory, code } = moduleOf(name);
  return {
    factory,
    instantiateWasm(imports, receive) {
      code.then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receive(instance, null));
      return {};
    },
  };
}
self.programModule = compiled;

// The note on a law as typed, from the kit's law code (weblaw): its line on standard
// error, if any, and whether the entries make a probability law (status 0).
async function check({ id, key, args }) {
  const { factory, instantiateWasm } = compiled('weblaw');
  const errors = [];
  const { status } = await ProgramRun.runProgram(factory, {
    name: 'weblaw',
    arguments: args,
    stdout: () => {},
    stderr: (bytes) => errors.push(bytes),
    instantiateWasm,
  });
  const note = new TextDecoder().decode(joined(errors)).trim();
  postMessage({ type: 'checked', id, key, status, note });
}

// The theory's key numbers for answers by key, from the theory library (webtheory).
async function theoryNumbers({ id, args }) {
  const { factory, instantiateWasm } = compiled('webtheory');
  const output = [];
  const { status } = await ProgramRun.runProgram(factory, {
    name: 'webtheory',
    arguments: args,
    stdout: (bytes) => output.push(bytes),
    stderr: () => {},
    instantiateWasm,
  });
  const numbers = status === 0 ? JSON.parse(new TextDecoder().decode(joined(output))) : { numbers: [], note: '' };
  postMessage({ type: 'theory', id, ...numbers });
}

self.onmessage = async (event) => {
  if (event.data.type === 'check') {
    await check(event.data);
    return;
  }
  if (event.data.type === 'theory') {
    await theoryNumbers(event.data);
    return;
  }
  const { program, args, described, description } = event.data;
  // The pictures' module is fetched and compiled while the program runs.
  moduleOf('webpictures');
  const { factory, instantiateWasm } = compiled(program);
  const output = [];
  const errors = errorStream();
  const started = performance.now();
  const { status, FS } = await ProgramRun.runProgram(factory, {
    name: program,
    arguments: args,
    stdout: (bytes) => output.push(bytes),
    stderr: (bytes) => errors.write(bytes),
    terminal: [false, false, true],
    prepare: (fs) => {
      growByDoubling(fs);
      fs.mkdir(FOLDER);
      fs.chdir(FOLDER);
    },
    instantiateWasm,
  });
  const runMs = performance.now() - started;
  const files = status === 0 ? filesLeft(FS, described) : [];
  const drawingStarted = performance.now();
  const drawing = status === 0 ? await Pictures.picturesOf(program, files, description)
    : { pictures: [], notes: [] };
  const drawingMs = performance.now() - drawingStarted;
  const transfer = files.map((file) => file.bytes.buffer);
  for (const picture of drawing.pictures)
    for (const series of picture.series)
      for (const values of [series.x, series.y, series.high])
        if (values && values.buffer && !transfer.includes(values.buffer))
          transfer.push(values.buffer);
  postMessage({
    type: 'ended', status, files, pictures: drawing.pictures, pictureNotes: drawing.notes, runMs, drawingMs,
    console: joined(output), errors: joined(errors.all),
  }, transfer);
};
