// The page in a real browser: Debian's chromium, headless, driven by playwright-core.
// Each test serves the built page on 127.0.0.1, uses it as a person would (from the
// keyboard where that is the point), compares what it hands back with the native
// programs' own files for the same answers, and saves a screenshot in the build folder.
//   node --test web/browser-test.js        (see web/test for the folders it takes)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const PAGE = process.env.WEB_PAGE;          // the built page folder
const NATIVE = process.env.NATIVE_PROGRAMS; // the native build's bin/
const SHOTS = process.env.WEB_SHOTS;        // where the screenshots go
const CHROMIUM = process.env.CHROMIUM;
const EXAMPLES = path.join(__dirname, '..', 'examples');
fs.mkdirSync(SHOTS, { recursive: true });

let server;
let address;
let browser;

test.before(async () => {
  server = spawn('node', [path.join(__dirname, 'serve.js'), PAGE, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  address = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(String(data).trim()));
    server.once('exit', (status) => reject(new Error(`serve ended with ${status}`)));
  });
  browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
});

test.after(async () => {
  if (browser)
    await browser.close();
  if (server)
    server.kill('SIGTERM');
});

async function openPage(options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  // What the server's content security policy refused (an inline style or script, a
  // file from elsewhere) is a problem of the page too.
  page.on('console', (message) => {
    if (/Content Security Policy/.test(message.text()))
      problems.push(message.text());
  });
  page.problems = problems;
  page.requests = [];
  // Every request the page and its worker make, and those of its service worker keeping
  // the page's files, to hold them all to the page's own folder.
  page.kept = [];
  context.on('request', (request) => (request.serviceWorker() ? page.kept : page.requests).push(request.url()));
  return page;
}

async function open(page, hash = '') {
  await page.goto(`${address}${hash}`);
  await page.waitForSelector('#page[data-state=ready]');
}

// The example's answers with one field typed anew, and Run.
async function runWithOneChange(page, field, typed) {
  await page.click('#example');
  await page.fill(field, typed);
  await page.click('#run');
}

// The page opened on a link and run with its answers.
async function runOn(page, hash) {
  await open(page, hash);
  await page.click('#run');
  assert.equal(await finished(page), 'done', await page.textContent('#form-message'));
}

async function finished(page, timeout = 120000) {
  await page.waitForSelector('#page:is([data-state=done], [data-state=refused], [data-state=failed], [data-state=stopped])',
    { timeout });
  return page.getAttribute('#page', 'data-state');
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(SHOTS, `${name}.png`), fullPage: true });
}

// The native program's run on the same answers, given by key (an array of arguments) as
// the page gives them, or as a stream on standard input: its folder's files and its console.
function nativeRun(program, answers) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `web-native-${program}-`));
  const run = Array.isArray(answers)
    ? spawnSync(path.join(NATIVE, program), answers, { cwd: folder, maxBuffer: 1 << 30 })
    : spawnSync(path.join(NATIVE, program), [], { cwd: folder, input: answers, maxBuffer: 1 << 30 });
  const files = {};
  for (const name of fs.readdirSync(folder))
    files[name] = fs.readFileSync(path.join(folder, name));
  fs.rmSync(folder, { recursive: true, force: true });
  return { status: run.status, stdout: run.stdout, stderr: String(run.stderr), files };
}

async function downloaded(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return fs.readFileSync(await download.path());
}

// The entries of a zip archive whose files are stored, as the page writes it.
function storedEntries(bytes) {
  const entries = {};
  for (let at = 0; bytes.readUInt32LE(at) === 0x04034b50;) {
    const size = bytes.readUInt32LE(at + 18);
    const nameLength = bytes.readUInt16LE(at + 26);
    const name = bytes.subarray(at + 30, at + 30 + nameLength).toString();
    const start = at + 30 + nameLength + bytes.readUInt16LE(at + 28);
    entries[name] = bytes.subarray(start, start + size);
    at = start + size;
  }
  return entries;
}

function exampleOf(program) {
  return fs.readFileSync(path.join(EXAMPLES, `${program}.txt`), 'utf8');
}

// Every file of the run, one by one and in the archive, against the native bytes; the
// archive holds every picture too, as SVG and PNG.
async function expectNativeFiles(page, program, answers) {
  const native = nativeRun(program, answers);
  assert.equal(native.status, 0, native.stderr);
  const names = await page.$$eval('#files button', (buttons) => buttons.map((b) => b.dataset.file));
  assert.deepEqual([...names].sort(), Object.keys(native.files).sort(), 'the files of the run');
  for (const name of names) {
    const bytes = await downloaded(page, () => page.click(`#files button[data-file="${name}"]`));
    assert.ok(bytes.equals(native.files[name]), `${program}: ${name} differs from the native file`);
  }
  const archive = storedEntries(await downloaded(page, () => page.click('#archive')));
  const pictures = (await page.$$eval('#pictures figure', (figures) => figures.map((f) => f.dataset.file)))
    .flatMap((file) => ['svg', 'png'].map((format) => file.replace(/\.[^.]*$/, `.${format}`)));
  assert.deepEqual(Object.keys(archive).sort(), [...names, ...pictures].map((name) => `${program}-run/${name}`).sort());
  for (const name of names)
    assert.ok(archive[`${program}-run/${name}`].equals(native.files[name]), `${program}: ${name} in the archive`);
  for (const name of pictures)
    assert.ok(isPicture(archive[`${program}-run/${name}`], name), `${program}: ${name} in the archive is a picture`);
  return native;
}

// An SVG document or a PNG image, by its first bytes.
function isPicture(bytes, name) {
  if (name.endsWith('.png'))
    return bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  return /^<svg [^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/.test(bytes.toString());
}

// The answers the page hands the program, as arguments.
const pageArguments = (page) => page.evaluate(() => window.webEdition.args());

// The page's runs so far.
const runCount = (page) => page.evaluate(() => window.webEdition.timings.length);

// What a picture's canvas holds, by colour: the sample's blue, the theory's red, the
// band's pale red, the held runs' colours, each also where a line's edge is blended with
// the white around it; and a digest of all its pixels.
async function canvasColours(page, file) {
  return page.$eval(`#pictures figure[data-file="${file}"] canvas`, (canvas) => {
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const seen = { sample: 0, theory: 0, band: 0, green: 0, purple: 0 };
    let digest = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      digest = (digest * 31 + pixels[i] + 7 * pixels[i + 1] + 13 * pixels[i + 2] + 17 * pixels[i + 3]) % 1000000007;
      const a = pixels[i + 3] / 255;
      const [r, g, b] = [0, 1, 2].map((c) => pixels[i + c] * a + 255 * (1 - a));
      if (b > r + 40 && b > g + 20) seen.sample++;
      else if (r > g + 55 && r > b + 55) seen.theory++;
      else if (r > 225 && r - g >= 10 && r - g < 45 && Math.abs(g - b) < 14) seen.band++;
      if (g > r + 25 && g > b + 10) seen.green++;
      if (r > g + 25 && b > g + 25) seen.purple++;
    }
    return { ...seen, digest };
  });
}

// Every picture's points, band edges, bars and marks against its frame (uPlot's scales):
// the names of those that lie outside it.
function outsideFrames(page) {
  return page.evaluate(() => window.webEdition.charts().flatMap((chart) => {
    const { picture } = chart;
    const frame = chart.frame();
    const slack = 1e-9 * Math.max(1, Math.abs(frame.y1), Math.abs(frame.x1));
    const out = [];
    const inside = (v, low, high) => !Number.isFinite(v) || (v >= low - slack && v <= high + slack);
    for (const s of picture.series) {
      const half = s.look === 'boxes' || s.look === 'cells' ? picture.boxWidth / 2 : 0;
      for (let i = 0; i < s.x.length; i++) {
        const ys = s.look === 'error_bars' ? [s.y[i] - s.high[i], s.y[i] + s.high[i]] : [s.y[i], s.high ? s.high[i] : NaN];
        if (picture.logY && ys.every((y) => !(y > 0))) continue;
        if (!inside(s.x[i] - half, frame.x0, frame.x1) || !inside(s.x[i] + half, frame.x0, frame.x1) ||
            !ys.every((y) => (picture.logY && !(y > 0)) || inside(y, frame.y0, frame.y1))) {
          out.push(`${picture.file}: ${s.label} at ${s.x[i]}, ${ys}`);
          break;
        }
      }
    }
    for (const mark of picture.marks)
      if (!inside(mark.x, frame.x0, frame.x1)) out.push(`${picture.file}: mark ${mark.label}`);
    return out;
  }));
}

// Markup left in the words of the pictures (titles, legends, notes) outside the typeset
// formulas: "_", "^" or a brace.
function rawMarkup(page) {
  return page.evaluate(() => {
    const found = [];
    for (const root of document.querySelectorAll('#pictures figcaption, #pictures .legend, #pictures .note, #result-title, #notes')) {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode())
        if (!node.parentElement.closest('.katex') && /[_^{}]/.test(node.textContent)) found.push(node.textContent);
    }
    return found;
  });
}

// The page's elements of the pictures that stand wider than their figure or the screen.
function overflowing(page) {
  return page.evaluate(() => {
    const wide = [];
    for (const figure of document.querySelectorAll('#pictures figure')) {
      const box = figure.getBoundingClientRect();
      for (const node of figure.querySelectorAll('canvas, .legend li, figcaption, .readout, .note'))
        if (node.getBoundingClientRect().right > box.right + 1) wide.push(`${figure.dataset.file}: ${node.className || node.tagName}`);
    }
    return wide;
  });
}

test('one program of each family runs its example from the keyboard, shows its report and pictures, and hands back the native bytes', async () => {
  for (const program of ['gainlossdieout', 'markovmean', 'lifespanmean']) {
    const page = await openPage();
    await open(page);
    // Choose the program from the keyboard: its button, Enter, then Run by Enter.
    await page.focus(`#programs button[data-program=${program}]`);
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.closest('#fields') !== null), true,
      'choosing a program puts the focus in its form');
    assert.equal(await page.evaluate(() => document.getElementById('program-list').open), false, 'the list folds away');
    await page.keyboard.press('Enter');
    assert.equal(await finished(page), 'done', await page.textContent('#form-message'));
    const args = await pageArguments(page);
    assert.ok(args.every((arg, i) => i % 2 === 1 || arg.startsWith('--')), `answers by key: ${args}`);
    const native = await expectNativeFiles(page, program, args);
    assert.equal(await page.textContent('#report'), native.files['datax.dat'].toString());
    // A keyed run writes no prompts: the console is the native keyed run's standard output.
    assert.equal(await page.textContent('#console'), native.stdout.toString());
    // The heading and every title from run.json; one picture holds the sample, the theory
    // and the band, each in its legend and in its canvas's own pixels.
    const record = JSON.parse(native.files['run.json']);
    const heading = await page.getAttribute('#result-title', 'data-text');
    assert.ok(heading.endsWith(`seed = ${record.seed}`), heading);
    const pictures = await page.$$eval('#pictures figure', (figures) => figures.map((f) => ({
      file: f.dataset.file, roles: [...f.querySelectorAll('.legend li')].map((li) => li.dataset.role),
      answers: f.querySelector('figcaption').dataset.answers })));
    assert.ok(pictures.length > 0, `${program}: a picture`);
    for (const picture of pictures) {
      assert.equal(`${program}: ${picture.answers}`, heading, `${program} ${picture.file}: the answers in the title`);
      assert.ok(picture.roles.includes('sample'), `${program} ${picture.file}: its sample`);
      assert.ok((await canvasColours(page, picture.file)).sample > 0, `${program} ${picture.file}: its sample drawn`);
    }
    const whole = pictures.find((p) => ['sample', 'theory', 'band'].every((role) => p.roles.includes(role)));
    assert.ok(whole, `${program}: a picture with its sample, theory and band`);
    const seen = await canvasColours(page, whole.file);
    assert.ok(seen.theory > 0 && seen.band > 0, `${program} ${whole.file}: theory and band drawn (${JSON.stringify(seen)})`);
    await shot(page, `family-${program}`);
    assert.deepEqual(page.problems, []);
    const elsewhere = [...page.requests, ...page.kept].filter((url) => !url.startsWith(address) && !url.startsWith('blob:') && !url.startsWith('data:'));
    assert.deepEqual(elsewhere, [], 'no request leaves the page\'s own folder');
    assert.ok(page.requests.some((url) => url.endsWith(`/programs/${program}.wasm`)), 'the worker\'s requests are seen');
    await page.context().close();
  }
});

test('a field that is not one item is refused beside it before anything runs', async () => {
  const cases = [
    { field: '#answer-S', typed: '', key: 'S', words: /empty/ },
    { field: '#answer-S', typed: '1000 5', key: 'S', words: /2 items/ },
    { field: '#answer-law-2', typed: '', key: 'law', words: /p\(3\) is empty/ },
    { field: '#answer-law-0', typed: '0.25,0.5', key: 'law', words: /2 items/ },
  ];
  const page = await openPage();
  await open(page, '#program=markovmean');
  for (const c of cases) {
    await runWithOneChange(page, c.field, c.typed);
    assert.equal(await page.getAttribute('#page', 'data-state'), 'refused', `${c.field} "${c.typed}"`);
    assert.match(await page.textContent(`#refusal-${c.key}`), c.words);
    assert.equal(await page.getAttribute(c.field, 'aria-invalid'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.id), c.field.slice(1));
    assert.equal(await page.isHidden('#results'), true, 'no run shown');
  }
  assert.equal(await runCount(page), 0, 'nothing ran');
  assert.ok(!page.requests.some((url) => url.endsWith('/programs/markovmean.wasm')), 'the program was never loaded');
  await shot(page, 'refused-before-run');
  await page.context().close();
});

test('a refusal by the program lands on the field its line names, in the program\'s own words', async () => {
  // The example's answers with one item replaced; the native program given the same keys.
  const cases = [
    { field: '#answer-rate', typed: 'soon', key: 'rate' },
    { field: '#answer-rate', typed: '0', key: 'rate' },
    { field: '#answer-S', typed: '1e5', key: 'S' },
    { field: '#answer-law-1', typed: 'nan', key: 'law' },
    { field: '#answer-seed', typed: '99999999999', key: 'seed' },
  ];
  const page = await openPage();
  await open(page, '#program=markovmean');
  for (const c of cases) {
    await runWithOneChange(page, c.field, c.typed);
    assert.equal(await finished(page), 'refused');
    const native = nativeRun('markovmean', await pageArguments(page));
    assert.equal(native.status, 2);
    const found = /^markovmean: ([^:]+): (.*)$/.exec(native.stderr.trim());
    assert.ok(found, native.stderr);
    const where = found[1].split(',')[0];
    assert.equal(where.replace(/\[.*$/, ''), c.key, `the program names ${c.key}: ${native.stderr}`);
    assert.equal(await page.textContent(`#refusal-${c.key}`), found[2], 'the program\'s own words beside the field');
    assert.equal(await page.getAttribute(c.field, 'aria-invalid'), 'true');
    assert.equal(await page.isHidden('#results'), true, 'no run shown');
    assert.equal(await page.evaluate(() => document.activeElement.id), c.field.slice(1));
  }
  await shot(page, 'refusal');
  await page.context().close();
});

test('Stop ends a long run at once, and the next run starts afresh', async () => {
  const page = await openPage();
  // A hundred million samples would take minutes.
  await open(page, '#program=markovmean&rate=1&law=0.25,0.5,0.25&T=2&N0=5&S=100000000&seed=1');
  await page.click('#run');
  await page.waitForFunction(() => /of 100000000 samples/.test(document.getElementById('progress').textContent),
    null, { timeout: 30000 });
  const progress = await page.textContent('#progress');
  await shot(page, 'stop-running');
  const stopped = Date.now();
  await page.click('#stop');
  assert.equal(await finished(page, 5000), 'stopped');
  const stopMs = Date.now() - stopped;
  assert.equal(await page.textContent('#progress'), '');
  assert.equal(await page.isHidden('#results'), true);
  await page.waitForTimeout(500);
  assert.equal(await page.textContent('#progress'), '', 'no progress after the stop');
  console.log(`# stop: the progress line stood at "${progress}"; the page stopped in ${stopMs} ms`);
  await page.click('#example');
  await page.click('#run');
  assert.equal(await finished(page), 'done');
  await page.context().close();
});

test('a link holds the program and its exact answer items, and reproduces the run', async () => {
  const page = await openPage();
  await open(page, '#program=gainlosspath');
  // Items as typed, in spellings the program reads as the example's numbers.
  await page.fill('#answer-birth_rate', '1.0');
  await page.fill('#answer-death_rate', '+1');
  await page.fill('#answer-T', '0x1p0');
  await page.click('#run');
  assert.equal(await finished(page), 'done');
  const link = await page.getAttribute('#link', 'href');
  assert.match(link, /program=gainlosspath/);
  assert.match(link, /birth_rate=1.0&death_rate=%2B1&T=0x1p0/);
  const first = await downloaded(page, () => page.click('#files button[data-file="samplex.dat"]'));

  const again = await openPage();
  await open(again, link);
  assert.equal(await again.isHidden('#link-message'), true, 'nothing in the link was dropped');
  assert.equal(await again.inputValue('#answer-death_rate'), '+1');
  assert.equal(await again.inputValue('#answer-T'), '0x1p0');
  await again.click('#run');
  assert.equal(await finished(again), 'done');
  const second = await downloaded(again, () => again.click('#files button[data-file="samplex.dat"]'));
  assert.ok(first.equals(second), 'the same bytes from the link');
  const args = await pageArguments(again);
  assert.deepEqual(args.slice(0, 6), ['--birth_rate', '1.0', '--death_rate', '+1', '--T', '0x1p0']);
  await expectNativeFiles(again, 'gainlosspath', args);
  // The keyed run writes the bytes the same items typed at the console write.
  const items = args.filter((_, i) => i % 2 === 1).join(' ');
  const console = nativeRun('gainlosspath', `${items}\n`);
  assert.ok(console.files['samplex.dat'].equals(second), 'the console run\'s bytes');
  await page.context().close();
  await again.context().close();
});

test('a link with a mistake says what it dropped and keeps the rest', async () => {
  const cases = [
    { hash: '#program=nosuch&T=3', program: 'yulepath', words: /program "nosuch"/, kept: ['#answer-T', '3'] },
    { hash: '#program=markovmean&colour=red&T=7', program: 'markovmean', words: /key "colour"/, kept: ['#answer-T', '7'] },
    { hash: '#program=markovmean&law=0.5&S=20', program: 'markovmean', words: /law holds 1 entry/, kept: ['#answer-S', '20'] },
    { hash: '#program=markovmean&T=soon&N0=3', program: 'markovmean', words: /T "soon" is not a number/, kept: ['#answer-N0', '3'] },
    { hash: '#program=markovmean&law=0.2,x,0.1&seed=4', program: 'markovmean', words: /"x", which is not a number/, kept: ['#answer-seed', '4'] },
  ];
  const page = await openPage();
  for (const c of cases) {
    await page.goto(`${address}${c.hash}`);
    await page.reload();
    await page.waitForSelector('#page[data-state=ready]');
    assert.equal(await page.isVisible('#link-message'), true, c.hash);
    assert.match(await page.textContent('#link-message'), c.words, c.hash);
    assert.equal(await page.textContent('#program-name'), c.program);
    assert.equal(await page.inputValue(c.kept[0]), c.kept[1], `${c.hash}: the rest of the link kept`);
  }
  // A law of the wrong length keeps the example's law whole, every field filled.
  await page.goto(`${address}#program=markovmean&law=0.5`);
  await page.reload();
  await page.waitForSelector('#page[data-state=ready]');
  const law = await page.$$eval('#answer-law input:not([type=range])', (inputs) => inputs.map((i) => i.value));
  assert.deepEqual(law, ['0.25', '0.5', '0.25']);
  await shot(page, 'link-mistake');
  await page.context().close();
});

test('a law summing past 1 is flagged before Run, from the programs\' own law code, and its run says so', async () => {
  const page = await openPage();
  await open(page, '#program=markovmean');
  await page.fill('#answer-law-2', '0.7');
  await page.waitForFunction(() => /not a probability law/.test(document.getElementById('law-note-law').textContent));
  assert.match(await page.textContent('#rest-law'), /p\(4\) = 1 − 0\.25 − 0\.5 − 0\.7 = -0\.45/);
  assert.equal(await runCount(page), 0, 'flagged before any run');
  await shot(page, 'law-flagged');
  await page.click('#run');
  assert.equal(await finished(page), 'done');
  const native = nativeRun('markovmean', await pageArguments(page));
  const note = native.stderr.trim().replace(/^markovmean: /, '');
  assert.match(note, /not a probability law/);
  assert.ok((await page.textContent('#law-note-law')).includes(note), 'the note before Run is the one the run writes');
  assert.ok((await page.textContent('#notes')).includes(note), 'the run\'s note shown');
  assert.match(await page.textContent('#pictures .note'), /no theory/);
  // A probability law again: the flag goes.
  await page.fill('#answer-law-2', '0.25');
  await page.waitForFunction(() => document.getElementById('law-note-law').textContent === '');
  await page.context().close();
});

test('beside the form, the theory\'s key numbers follow the answers, from the theory the pictures use', async () => {
  const page = await openPage();
  await open(page, '#program=markovmean');
  const numbers = () => page.$$eval('#key-numbers li', (items) => items.map((li) => li.textContent));
  await page.waitForFunction(() => /supercritical/.test(document.getElementById('key-numbers').textContent));
  assert.ok((await numbers()).some((text) => /1\.75/.test(text) && /supercritical/.test(text)), `${await numbers()}`);
  await page.click('#presets button[data-preset^="subcritical"]');
  await page.waitForFunction(() => /\bsubcritical/.test(document.getElementById('key-numbers').textContent));
  assert.ok((await numbers()).some((text) => /0\.8/.test(text)), `${await numbers()}`);
  assert.equal(await finished(page), 'done');
  // outbreakfate: the chance of extinction beside the form is the exact probability its picture draws.
  await open(page, '#program=outbreakfate');
  await page.waitForFunction(() => /above the threshold/.test(document.getElementById('key-numbers').textContent));
  const extinction = (await numbers()).find((text) => /chance of extinction/.test(text));
  await page.click('#run');
  assert.equal(await finished(page), 'done');
  const legend = await page.textContent('#pictures figure[data-file="extinctx.dat"] .legend');
  const drawn = /extinction probability ([0-9.]+)/.exec(legend)[1];
  assert.ok(extinction.includes(drawn), `${extinction} against the picture's ${drawn}`);
  await shot(page, 'key-numbers');
  await page.context().close();
});

test('a slider re-runs as it moves and the picture changes; Hold overlays earlier runs', async () => {
  const page = await openPage({ viewport: { width: 1280, height: 900 } });
  await runOn(page, '#program=yulepath');
  // Once more, with the program's module compiled: the run that decides whether the next
  // ones follow the slider.
  await page.click('#run');
  assert.equal(await finished(page), 'done');
  const quick = await page.evaluate(() => window.webEdition.lastRunMs()) < 150;
  const before = await canvasColours(page, 'samplex.dat');
  const heading = await page.getAttribute('#result-title', 'data-text');
  await page.click('#hold');
  // Drag the birth rate's slider to the right, as a hand would.
  const box = await page.locator('#slider-birth_rate').boundingBox();
  const runs = await runCount(page);
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  // A tenth of the way along a scale of two decades: the rate moves from 1 to about 1.6.
  for (let step = 1; step <= 10; step++)
    await page.mouse.move(box.x + box.width / 2 + step * box.width / 100, box.y + box.height / 2, { steps: 2 });
  await page.mouse.up();
  await page.waitForFunction((n) => window.webEdition.timings.length > n && document.getElementById('page').dataset.state === 'done', runs);
  await page.waitForTimeout(300);
  await finished(page);
  // Runs follow the slider as it moves after a quick run; after a slow one (a loaded
  // machine) one run starts when it is released.
  if (quick) assert.ok(await runCount(page) > runs + 1, 'the runs followed the slider as it moved');
  else assert.equal(await runCount(page), runs + 1, 'one run on release after a slow run');
  assert.notEqual(await page.inputValue('#answer-birth_rate'), '1');
  assert.notEqual(await page.getAttribute('#result-title', 'data-text'), heading, 'the heading follows what ran');
  const after = await canvasColours(page, 'samplex.dat');
  assert.notEqual(after.digest, before.digest, 'the picture changed');
  assert.ok(after.green > 0, `the held run drawn (${JSON.stringify(after)})`);
  await page.click('#hold');
  await page.fill('#answer-T', '2');
  await page.click('#run');
  assert.equal(await finished(page), 'done');
  const held = await page.$$eval('#pictures figure[data-file="samplex.dat"] .legend li[data-role=held]', (items) => items.map((li) => li.dataset.label));
  assert.equal(held.length, 2, `two held runs in the legend: ${held}`);
  assert.match(held[0], /held 1: λ = 1, T = 3/);
  const both = await canvasColours(page, 'samplex.dat');
  assert.ok(both.green > 0 && both.purple > 0, `both held runs drawn (${JSON.stringify(both)})`);
  await shot(page, 'hold');
  await page.click('#clear-held');
  assert.equal(await page.$$eval('#pictures .legend li[data-role=held]', (items) => items.length), 0, 'cleared');
  await page.context().close();
});

test('every picture downloads as an SVG and a PNG that open as pictures', async () => {
  const page = await openPage();
  await runOn(page, '#program=markovmean');
  const svg = await downloaded(page, () => page.click('#pictures figure[data-file="averagex.dat"] .picture-download[data-format=svg]'));
  const png = await downloaded(page, () => page.click('#pictures figure[data-file="averagex.dat"] .picture-download[data-format=png]'));
  assert.ok(isPicture(svg, 'averagex.svg') && isPicture(png, 'averagex.png'));
  assert.doesNotMatch(svg.toString(), /[_^]\{|N_0/, 'no markup in the SVG\'s words');
  // Both open in the browser as images of the picture's size.
  const sizes = await page.evaluate(async ([svgText, pngBase64]) => {
    const load = async (url) => { const image = new Image(); image.src = url; await image.decode(); return [image.naturalWidth, image.naturalHeight]; };
    const svgUrl = URL.createObjectURL(new Blob([svgText], { type: 'image/svg+xml' }));
    return { svg: await load(svgUrl), png: await load(`data:image/png;base64,${pngBase64}`) };
  }, [svg.toString(), png.toString('base64')]);
  assert.ok(sizes.svg[0] >= 600 && sizes.svg[1] >= 400, `svg ${sizes.svg}`);
  assert.deepEqual(sizes.png, sizes.svg.map((v) => 2 * v), 'the PNG at twice the SVG\'s size');
  fs.writeFileSync(path.join(SHOTS, 'download-averagex.svg'), svg);
  fs.writeFileSync(path.join(SHOTS, 'download-averagex.png'), png);
  await page.context().close();
});

test('a path of a million lines is drawn while the page keeps answering', async () => {
  const page = await openPage();
  await open(page, '#program=gainlosspath&birth_rate=1&death_rate=0.5&T=10.5&N0=1000&seed=7');
  // A heartbeat of the page's own event loop, and keys typed until the picture is drawn:
  // each key the page answers is recorded with what the page was doing then.
  await page.evaluate(() => {
    window.beats = [];
    window.beat = setInterval(() => window.beats.push(performance.now()), 20);
    window.answered = [];
    document.getElementById('answer-seed').addEventListener('input',
      () => window.answered.push(document.getElementById('page').dataset.state));
  });
  await page.click('#run');
  await page.focus('#answer-seed');
  while (await page.getAttribute('#page', 'data-state') === 'running')
    await page.keyboard.type('1');
  const answered = await page.evaluate(() => window.answered);
  assert.ok(answered.includes('running'), `keys answered while the run and its picture were made: ${answered}`);
  assert.equal(await finished(page), 'done');
  const { timing, gap, points } = await page.evaluate(() => {
    clearInterval(window.beat);
    let gap = 0;
    for (let i = 1; i < window.beats.length; i++)
      gap = Math.max(gap, window.beats[i] - window.beats[i - 1]);
    const legend = document.querySelector('#pictures .legend li[data-role=sample]').textContent;
    return { timing: window.webEdition.timings.at(-1), gap, points: legend };
  });
  assert.match(points, /1037209 points/);
  assert.deepEqual(await outsideFrames(page), []);
  console.log(`# million lines: run ${timing.ranMs.toFixed(0)} ms, its pictures made in the worker ${timing.picturesMs.toFixed(0)} ms, ` +
    `Run to drawn ${timing.drawnMs.toFixed(0)} ms; longest pause of the page's event loop ${gap.toFixed(0)} ms`);
  // Zoomed in by a drag across the picture, it shows the path's own steps; a double click shows it whole.
  const canvas = await page.locator('#pictures figure[data-file="samplex.dat"] .u-over').boundingBox();
  await page.mouse.move(canvas.x + canvas.width * 0.4, canvas.y + canvas.height / 2);
  await page.mouse.down();
  await page.mouse.move(canvas.x + canvas.width * 0.45, canvas.y + canvas.height / 2, { steps: 5 });
  await page.mouse.up();
  const zoomed = await page.evaluate(() => window.webEdition.charts()[0].frame());
  assert.ok(zoomed.x1 - zoomed.x0 < 2, `zoomed to ${zoomed.x0}..${zoomed.x1}`);
  await page.mouse.move(canvas.x + canvas.width * 0.42, canvas.y + canvas.height / 2);
  assert.match(await page.textContent('#pictures figure[data-file="samplex.dat"] .readout'), /t = [0-9.]+ .*sample [0-9]+/);
  await shot(page, 'million-lines-zoomed');
  await page.mouse.dblclick(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
  const whole = await page.evaluate(() => window.webEdition.charts()[0].frame());
  assert.ok(whole.x0 <= 0 && whole.x1 >= 10.5, `whole again: ${whole.x0}..${whole.x1}`);
  await page.context().close();
});

test('the form stands beside the pictures on a wide screen and stays in view; on a phone one column', async () => {
  const wide = await openPage({ viewport: { width: 1280, height: 900 } });
  await runOn(wide, '#program=markovmean');
  const layout = await wide.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect();
    return { side: box('#side'), results: box('#results'), run: box('#run') };
  });
  assert.ok(layout.side.right <= layout.results.left, 'the form beside the pictures');
  assert.ok(layout.run.top >= 0 && layout.run.bottom <= 900, 'Run in view after the run');
  await wide.evaluate(() => window.scrollTo(0, 2000));
  const run = await wide.evaluate(() => document.getElementById('run').getBoundingClientRect());
  assert.ok(run.top >= 0 && run.bottom <= 900, 'Run in view while the results scroll');
  await wide.context().close();

  const page = await openPage({ viewport: { width: 375, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await runOn(page, '#program=markovpath');
  const phone = await page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect();
    return {
      scrollWidth: document.documentElement.scrollWidth,
      width: window.innerWidth,
      listOpen: document.getElementById('program-list').open,
      formBottom: box('#side').bottom,
      resultsTop: box('#results').top,
      canvasRight: box('#pictures canvas').right,
      fieldRight: Math.max(...[...document.querySelectorAll('#fields input')].map((i) => i.getBoundingClientRect().right)),
    };
  });
  assert.ok(phone.scrollWidth <= phone.width, `no sideways scrolling: ${phone.scrollWidth} > ${phone.width}`);
  assert.ok(phone.resultsTop > -5 && phone.resultsTop < 740, `Run brings the results into view (${phone.resultsTop})`);
  assert.equal(phone.listOpen, false, 'the program list folded away');
  assert.ok(phone.formBottom <= phone.resultsTop, 'the form above the pictures');
  assert.ok(phone.canvasRight <= phone.width && phone.fieldRight <= phone.width, 'pictures and fields fit');
  await page.context().close();
});

test('once loaded, the page works offline: another program chosen and run, and a reload', async () => {
  const page = await openPage();
  await open(page, '#program=yulepath');
  await page.waitForFunction(() => window.webEdition.offline === true, null, { timeout: 30000 });
  await page.context().setOffline(true);
  await page.click('#program-list summary');
  await page.click('#programs button[data-program=markovmean]');
  await page.click('#run');
  assert.equal(await finished(page), 'done', await page.textContent('#form-message'));
  assert.ok(await page.isVisible('#pictures canvas'), 'its pictures drawn');
  await page.reload();
  await page.waitForSelector('#page[data-state=ready]');
  await page.click('#run');
  assert.equal(await finished(page), 'done', 'a run after a reload without a network');
  await page.context().close();
});

test('an embed link opens one program, preset and answers in a compact view', async () => {
  const page = await openPage();
  await open(page, '#program=markovdieout');
  await page.click('#presets button[data-preset^="critical"]');
  assert.equal(await finished(page), 'done');
  await page.click('#embed summary');
  const code = await page.inputValue('#embed-code');
  const src = /<iframe src="([^"]+)"/.exec(code)[1].replace(/&amp;/g, '&');
  assert.match(src, /view=compact/);
  const frame = await openPage({ viewport: { width: 900, height: 720 } });
  await frame.goto(src);
  assert.equal(await finished(frame), 'done', 'the compact view runs at once');
  assert.deepEqual(await frame.$$eval('#answer-law input:not([type=range])', (inputs) => inputs.map((i) => i.value)), ['0.5', '0.5', '0']);
  assert.equal(await frame.isVisible('header'), false, 'compact: no page header');
  assert.equal(await frame.isVisible('#pictures canvas'), true);
  await shot(frame, 'embed-compact');
  await page.context().close();
  await frame.context().close();
});

test('every bundled example at desktop and phone widths: pictures inside their frames, no markup, from Run to drawn', async () => {
  const catalogue = JSON.parse(fs.readFileSync(path.join(PAGE, 'catalogue.json'), 'utf8'));
  const models = JSON.parse(fs.readFileSync(path.join(PAGE, 'models.json'), 'utf8'));
  const reference = fs.readFileSync(path.join(PAGE, 'reference.html'), 'utf8');
  const rows = [];
  for (const [width, height, name] of [[1280, 900, 'desktop'], [375, 740, 'phone']]) {
    const page = await openPage({ viewport: { width, height }, deviceScaleFactor: name === 'phone' ? 2 : 1 });
    await open(page);
    for (const program of catalogue.map((p) => p.name)) {
      await page.goto(`${address}#program=${program}`);
      await page.waitForSelector('#page[data-state=ready]');
      await page.click('#run');
      assert.equal(await finished(page), 'done', program);
      const timing = await page.evaluate(() => window.webEdition.timings.at(-1));
      if (name === 'desktop')
        rows.push(`${program.padEnd(16)} ${timing.ranMs.toFixed(0).padStart(6)} ${timing.drawnMs.toFixed(0).padStart(8)}`);
      assert.deepEqual(await outsideFrames(page), [], `${program}: everything inside its frame`);
      assert.deepEqual(await rawMarkup(page), [], `${program}: no markup in the titles and legends`);
      assert.deepEqual(await overflowing(page), [], `${program}: nothing wider than its figure`);
      // The page's symbols are the pictures': the heading (the page's) and the pictures'
      // subtitles (the series library's) say the same.
      const subtitles = await page.evaluate(() => window.webEdition.charts().map((c) => c.picture.subtitle));
      const heading = await page.getAttribute('#result-title', 'data-text');
      for (const subtitle of subtitles.filter(Boolean))
        assert.equal(heading, `${program}: ${subtitle}`, `${program}: the symbols of models.json`);
      // The page's facts of the program hold to its description: a symbol for every answer
      // but the laws, presets of its own answers, a law's entries as many as it has.
      const described = catalogue.find((p) => p.name === program);
      if (described.console_items)
        assert.ok(models[program].console, `${program}: a caption of its console items`);
      assert.ok((await page.textContent('#console-caption')).length > 20, `${program}: its console captioned`);
      for (const answer of described.answers.filter((a) => a.kind !== 'law'))
        assert.ok(models[program].symbols[answer.key], `${program}: a symbol for ${answer.key}`);
      for (const preset of models[program].presets)
        for (const [key, value] of Object.entries(preset.answers)) {
          const answer = described.answers.find((a) => a.key === key);
          assert.ok(answer, `${program} preset ${preset.name}: ${key} is an answer`);
          assert.equal(Array.isArray(value) ? value.length : 1, answer.kind === 'law' ? answer.items.length : 1, `${program} preset ${preset.name}: ${key}`);
        }
      // The model's text with its link to the program's section of the reference the page carries.
      const link = await page.getAttribute('#model a[href^="reference.html#"]', 'href');
      assert.ok(reference.includes(`id="${link.split('#')[1]}"`), `${program}: ${link} leads to its section`);
      assert.ok((await page.textContent('#model')).length > 200, `${program}: its model text`);
      assert.deepEqual(page.problems, []);
      await shot(page, `example-${program}-${name}`);
    }
    await page.context().close();
  }
  console.log(`# example          run ms  drawn ms\n${rows.map((row) => `# ${row}`).join('\n')}`);
});

test('from a slider\'s move to the redrawn picture, every bundled example (median of five)', async () => {
  const catalogue = JSON.parse(fs.readFileSync(path.join(PAGE, 'catalogue.json'), 'utf8'));
  const page = await openPage({ viewport: { width: 1280, height: 900 } });
  await open(page);
  const rows = [];
  for (const program of catalogue.map((p) => p.name)) {
    await page.goto(`${address}#program=${program}`);
    await page.waitForSelector('#page[data-state=ready]');
    await page.click('#run');
    assert.equal(await finished(page), 'done', program);
    const times = [];
    for (let i = 0; i < 5; i++) {
      // One step of the seed's slider: the same work, another seed.
      const runs = await runCount(page);
      await page.focus('#slider-seed');
      await page.keyboard.press(i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft');
      await page.waitForFunction((n) => window.webEdition.timings.length > n && document.getElementById('page').dataset.state === 'done', runs, { timeout: 120000 });
      times.push(await page.evaluate(() => window.webEdition.timings.at(-1)));
    }
    const median = (values) => [...values].sort((a, b) => a - b)[2];
    rows.push(`${program.padEnd(16)} ${median(times.map((t) => t.fromInputMs)).toFixed(0).padStart(8)} ${median(times.map((t) => t.runMs)).toFixed(0).padStart(6)} ${median(times.map((t) => t.picturesMs)).toFixed(0).padStart(9)}`);
  }
  console.log(`# example          input→drawn ms  run ms  pictures ms\n${rows.map((row) => `# ${row}`).join('\n')}`);
  await page.context().close();
});

test('the heavy dialogues: the run in the page\'s worker against the native run (median of three)', async () => {
  const catalogue = JSON.parse(fs.readFileSync(path.join(PAGE, 'catalogue.json'), 'utf8'));
  const folder = path.join(__dirname, '..', 'bench', 'dialogues');
  const page = await openPage();
  await open(page);
  const median = (values) => [...values].sort((a, b) => a - b)[1];
  const rows = [];
  for (const file of fs.readdirSync(folder).filter((name) => name.endsWith('.txt')).sort()) {
    const dialogue = file.replace(/\.txt$/, '');
    const program = catalogue.find((p) => p.name === dialogue.split('-')[0]);
    // The dialogue's items by key, as a link gives them to the page.
    const items = fs.readFileSync(path.join(folder, file), 'utf8').split(/\s+/).filter(Boolean);
    const parameters = new URLSearchParams({ program: program.name });
    const args = [];
    for (const answer of program.answers) {
      const count = answer.kind === 'law' ? answer.items.length : 1;
      const value = items.splice(0, count).join(',');
      parameters.set(answer.key, value);
      args.push(`--${answer.key}`, value);
    }
    await page.goto(`${address}#${parameters}`);
    await page.waitForSelector('#page[data-state=ready]');
    const web = [];
    for (let i = 0; i < 4; i++) {
      await page.click('#run');
      assert.equal(await finished(page), 'done', dialogue);
      if (i > 0) web.push((await page.evaluate(() => window.webEdition.timings.at(-1))).runMs);
    }
    const native = [];
    for (let i = 0; i < 3; i++) {
      const started = process.hrtime.bigint();
      assert.equal(nativeRun(program.name, args).status, 0, dialogue);
      native.push(Number(process.hrtime.bigint() - started) / 1e6);
    }
    rows.push(`${dialogue.padEnd(22)} ${median(native).toFixed(1).padStart(9)} ${median(web).toFixed(1).padStart(9)} ${(median(web) / median(native)).toFixed(2).padStart(7)}x`);
  }
  console.log(`# dialogue               native ms   page ms   ratio\n${rows.map((row) => `# ${row}`).join('\n')}`);
  await page.context().close();
});
