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
  page.problems = problems;
  // Every request the page and its worker make, to hold them to the page's own folder.
  page.requests = [];
  context.on('request', (request) => page.requests.push(request.url()));
  return page;
}

async function open(page, hash = '') {
  await page.goto(`${address}${hash}`);
  await page.waitForSelector('#page[data-state=ready]');
}

async function finished(page, timeout = 120000) {
  await page.waitForSelector('#page:is([data-state=done], [data-state=refused], [data-state=failed], [data-state=stopped])',
    { timeout });
  return page.getAttribute('#page', 'data-state');
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(SHOTS, `${name}.png`), fullPage: true });
}

// The native program's run on the same answers: its folder's files and its console.
function nativeRun(program, answers) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `web-native-${program}-`));
  const run = spawnSync(path.join(NATIVE, program), [], { cwd: folder, input: answers });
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

// Every file of the run, one by one and in the archive, against the native bytes.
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
  assert.deepEqual(Object.keys(archive).sort(), names.map((name) => `${program}-run/${name}`).sort());
  for (const name of names)
    assert.ok(archive[`${program}-run/${name}`].equals(native.files[name]), `${program}: ${name} in the archive`);
  return native;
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
    await page.keyboard.press('Enter');
    assert.equal(await finished(page), 'done', await page.textContent('#form-message'));
    const native = nativeRun(program, exampleOf(program));
    assert.equal(await page.textContent('#report'), native.files['datax.dat'].toString());
    // Every picture drawn with the answers in its title; one holds the sample, the theory
    // and the band, each both in the legend and in the canvas's own pixels.
    const pictures = await page.$$eval('#pictures figure', (figures) => figures.map((f) => {
      const canvas = f.querySelector('canvas');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const seen = { sample: 0, theory: 0, band: 0 };
      for (let i = 0; i < pixels.length; i += 4) {
        // As seen on the page's white: the canvas itself is transparent.
        const a = pixels[i + 3] / 255;
        const [r, g, b] = [0, 1, 2].map((c) => pixels[i + c] * a + 255 * (1 - a));
        // The sample's blue, the theory's red and the band's pale red, also where a line's
        // edge is blended with the white around it.
        if (b > r + 40) seen.sample++;
        else if (r > g + 55 && r > b + 55) seen.theory++;
        else if (r > 225 && r - g >= 10 && r - g < 45 && Math.abs(g - b) < 12) seen.band++;
      }
      return { file: f.dataset.file, roles: [...f.querySelectorAll('.legend li')].map((li) => li.dataset.role),
        seen, caption: f.querySelector('figcaption').textContent };
    }));
    assert.ok(pictures.length > 0, `${program}: a picture`);
    for (const picture of pictures) {
      assert.ok(picture.roles.includes('sample') && picture.seen.sample > 0, `${program} ${picture.file}: its sample`);
      const seed = exampleOf(program).trim().split(/\s+/).at(-1);
      assert.ok(picture.caption.includes(`seed = ${seed}`), `${program} ${picture.file}: the answers in the title`);
    }
    const whole = pictures.find((p) => ['sample', 'theory', 'band'].every((role) => p.roles.includes(role)));
    assert.ok(whole, `${program}: a picture with its sample, theory and band`);
    assert.ok(whole.seen.theory > 0 && whole.seen.band > 0, `${program} ${whole.file}: theory and band drawn (${JSON.stringify(whole.seen)})`);
    await expectNativeFiles(page, program, exampleOf(program));
    await shot(page, `family-${program}`);
    assert.deepEqual(page.problems, []);
    const elsewhere = page.requests.filter((url) => !url.startsWith(address) && !url.startsWith('blob:'));
    assert.deepEqual(elsewhere, [], 'no request leaves the page\'s own folder');
    assert.ok(page.requests.some((url) => url.endsWith(`/programs/${program}.wasm`)), 'the worker\'s requests are seen');
    await page.context().close();
  }
});

test('a malformed answer is refused by the program beside its field, and nothing runs', async () => {
  // The example's answers with one item replaced, the native program given the same items.
  const cases = [
    { field: '#answer-rate', typed: 'soon', key: 'rate', where: 'rate' },
    { field: '#answer-rate', typed: '0', key: 'rate', where: 'rate' },
    { field: '#answer-S', typed: '1e5', key: 'S', where: 'S' },
    { field: '#answer-law-1', typed: 'nan', key: 'law', where: 'law[1]' },
  ];
  const page = await openPage();
  await open(page, '#program=markovmean');
  for (const c of cases) {
    await page.click('#example');
    await page.fill(c.field, c.typed);
    await page.click('#run');
    assert.equal(await finished(page), 'refused');
    const items = await page.$$eval('#fields input', (inputs) => inputs.map((input) => input.value).join(' '));
    const native = nativeRun('markovmean', `${items}\n`);
    assert.equal(native.status, 2);
    const line = native.stderr.trim();
    assert.ok(line.startsWith(`markovmean: ${c.where}: `), line);
    const words = line.slice(`markovmean: ${c.where}: `.length);
    assert.equal(await page.textContent(`#refusal-${c.key}`), words, 'the program\'s own words beside the field');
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
  await shot(page, 'stop-stopped');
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
  assert.equal(await again.inputValue('#answer-death_rate'), '+1');
  assert.equal(await again.inputValue('#answer-T'), '0x1p0');
  await again.click('#run');
  assert.equal(await finished(again), 'done');
  const second = await downloaded(again, () => again.click('#files button[data-file="samplex.dat"]'));
  assert.ok(first.equals(second), 'the same bytes from the link');
  const items = await again.$$eval('#fields input', (inputs) => inputs.map((input) => input.value).join(' '));
  assert.match(items, /^1\.0 \+1 0x1p0 /);
  await expectNativeFiles(again, 'gainlosspath', `${items}\n`);
  await shot(again, 'link');
  await page.context().close();
  await again.context().close();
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
    const legend = document.querySelector('#pictures .legend li').textContent;
    return { timing: window.webEdition.timings.at(-1), gap, points: legend };
  });
  assert.match(points, /1037209 points/);
  console.log(`# million lines: run ${timing.ranMs.toFixed(0)} ms, its pictures made in the worker ${timing.picturesMs.toFixed(0)} ms, ` +
    `Run to drawn ${timing.drawnMs.toFixed(0)} ms; longest pause of the page's event loop ${gap.toFixed(0)} ms`);
  await shot(page, 'million-lines');
  await page.context().close();
});

test('at a phone\'s width the page is one column, without sideways scrolling', async () => {
  const page = await openPage({ viewport: { width: 375, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await open(page, '#program=markovpath');
  await page.click('#run');
  assert.equal(await finished(page), 'done');
  const layout = await page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect();
    return {
      scrollWidth: document.documentElement.scrollWidth,
      width: window.innerWidth,
      listBottom: box('#programs').bottom,
      formTop: box('#program').top,
      canvasRight: box('#pictures canvas').right,
      fieldRight: Math.max(...[...document.querySelectorAll('#fields input')].map((i) => i.getBoundingClientRect().right)),
    };
  });
  assert.ok(layout.scrollWidth <= layout.width, `no sideways scrolling: ${layout.scrollWidth} > ${layout.width}`);
  assert.ok(layout.listBottom <= layout.formTop, 'the programs above the form');
  assert.ok(layout.canvasRight <= layout.width && layout.fieldRight <= layout.width, 'pictures and fields fit');
  await shot(page, 'phone');
  await page.context().close();
});

test('every bundled example: the time from Run to its drawn pictures', async () => {
  const catalogue = JSON.parse(fs.readFileSync(path.join(PAGE, 'catalogue.json'), 'utf8'));
  const page = await openPage();
  await open(page);
  const rows = [];
  for (const program of catalogue.map((p) => p.name)) {
    await page.click(`#programs button[data-program=${program}]`);
    await page.click('#run');
    assert.equal(await finished(page), 'done', program);
    const timing = await page.evaluate(() => window.webEdition.timings.at(-1));
    rows.push(`${program.padEnd(16)} ${timing.ranMs.toFixed(0).padStart(6)} ${timing.drawnMs.toFixed(0).padStart(8)}`);
  }
  console.log(`# example          run ms  drawn ms\n${rows.map((row) => `# ${row}`).join('\n')}`);
  await shot(page, 'every-example-last');
  await page.context().close();
});
