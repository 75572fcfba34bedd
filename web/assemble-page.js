// Puts the page together in the build folder: its static files, the programs' modules,
// and examples.json, the bundled example answers of every program (examples/NAME.txt).
//   node web/assemble-page.js PAGE_FOLDER PROGRAMS_FOLDER EXAMPLES_FOLDER PROGRAM...
'use strict';
const fs = require('fs');
const path = require('path');

const [page, programs, examples, ...names] = process.argv.slice(2);
const source = path.join(__dirname, 'page');
fs.mkdirSync(path.join(page, 'programs'), { recursive: true });
for (const file of fs.readdirSync(source))
  fs.copyFileSync(path.join(source, file), path.join(page, file));
const answers = {};
for (const name of names) {
  for (const suffix of ['.js', '.wasm'])
    fs.copyFileSync(path.join(programs, name + suffix), path.join(page, 'programs', name + suffix));
  const example = path.join(examples, name + '.txt');
  if (fs.existsSync(example))
    answers[name] = fs.readFileSync(example, 'utf8');
}
fs.writeFileSync(path.join(page, 'examples.json'), JSON.stringify(answers, null, 1) + '\n');
