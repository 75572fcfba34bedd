// Puts the page together in the build folder: its static files, the programs' modules,
// examples.json (the bundled example answers of every program, examples/NAME.txt), the
// libraries it bundles (uPlot for the pictures, KaTeX for the formulas, from
// web/node_modules as web/package-lock.json pins them, with their licences) and
// reference.html, the programs' reference made from docs/programs.md.
//   node web/assemble-page.js PAGE_FOLDER PROGRAMS_FOLDER EXAMPLES_FOLDER DOCS_FOLDER PROGRAM...
'use strict';
const fs = require('fs');
const path = require('path');
const { referencePage } = require('./reference-page.js');

const [page, programs, examples, docs, ...names] = process.argv.slice(2);
const source = path.join(__dirname, 'page');
const modules = path.join(__dirname, 'node_modules');
fs.mkdirSync(path.join(page, 'programs'), { recursive: true });
for (const file of fs.readdirSync(source))
  fs.copyFileSync(path.join(source, file), path.join(page, file));

// The bundled libraries, each file as the package ships it.
const VENDOR = [
  ['uplot/dist/uPlot.esm.js', 'uPlot.esm.js'],
  ['uplot/dist/uPlot.min.css', 'uPlot.min.css'],
  ['uplot/LICENSE', 'uPlot.LICENSE'],
  ['katex/dist/katex.mjs', 'katex.esm.js'],
  ['katex/dist/katex.min.css', 'katex.min.css'],
  ['katex/LICENSE', 'katex.LICENSE'],
];
const vendor = path.join(page, 'vendor');
fs.mkdirSync(path.join(vendor, 'fonts'), { recursive: true });
for (const [from, to] of VENDOR) {
  const file = path.join(modules, from);
  if (!fs.existsSync(file)) {
    process.stderr.write(`assemble-page: ${file} is missing: run npm ci in web/ (web/package-lock.json pins it)\n`);
    process.exit(1);
  }
  fs.copyFileSync(file, path.join(vendor, to));
}
// KaTeX's fonts in the one format every browser the page runs in reads first.
const fonts = path.join(modules, 'katex/dist/fonts');
for (const font of fs.readdirSync(fonts).filter((name) => name.endsWith('.woff2')))
  fs.copyFileSync(path.join(fonts, font), path.join(vendor, 'fonts', font));

const answers = {};
for (const name of names) {
  for (const suffix of ['.js', '.wasm'])
    fs.copyFileSync(path.join(programs, name + suffix), path.join(page, 'programs', name + suffix));
  const example = path.join(examples, name + '.txt');
  if (fs.existsSync(example))
    answers[name] = fs.readFileSync(example, 'utf8');
}
fs.writeFileSync(path.join(page, 'examples.json'), JSON.stringify(answers, null, 1) + '\n');
// offline.json: every file of the page, for its service worker to keep (offline.js), and
// a version made of their sizes, so that a new build registers anew.
function listing() {
  const files = [];
  const walk = (folder) => {
    for (const entry of fs.readdirSync(path.join(page, folder), { withFileTypes: true })) {
      const name = folder ? `${folder}/${entry.name}` : entry.name;
      if (entry.isDirectory()) walk(name);
      else if (name !== 'offline.json') files.push(name);
    }
  };
  walk('');
  files.sort();
  let version = 0;
  for (const file of files)
    for (const c of `${file}:${fs.statSync(path.join(page, file)).size};`) version = (version * 31 + c.charCodeAt(0)) % 2147483647;
  return { version: String(version), files: ['./', ...files] };
}
fs.writeFileSync(path.join(page, 'reference.html'),
  referencePage(fs.readFileSync(path.join(docs, 'programs.md'), 'utf8'), names.filter((name) => name in answers)));
fs.writeFileSync(path.join(page, 'offline.json'), JSON.stringify(listing(), null, 1) + '\n');
