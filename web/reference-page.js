// The programs' reference for the page: docs/programs.md as one static HTML page, so
// that the page's links to a program's section work offline. Only what that file uses
// of Markdown is read: headings (each with the id a reader of the Markdown would link
// to, and a program's heading also with the program's name), paragraphs, lists, fenced
// code, tables, `code`, **bold** and links (a link to another document of the suite
// keeps its words only).
'use strict';

const escape = (text) => text.replace(/[<>&"]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' }[c]));

// The id a heading gets from its words: lower case, punctuation dropped, blanks as hyphens.
function slug(text) {
  return text.toLowerCase().replace(/[^\p{L}\p{N}\s_-]/gu, '').trim().replace(/\s/g, '-');
}

function inline(text) {
  let out = '';
  const pattern = /`([^`]+)`|\*\*([^*]+)\*\*|\[([^\]]+)\]\(([^)]+)\)/g;
  let last = 0;
  for (const match of text.matchAll(pattern)) {
    out += escape(text.slice(last, match.index));
    if (match[1] !== undefined) out += `<code>${escape(match[1])}</code>`;
    else if (match[2] !== undefined) out += `<strong>${escape(match[2])}</strong>`;
    else if (match[4].startsWith('#')) out += `<a href="${escape(match[4])}">${escape(match[3])}</a>`;
    else out += escape(match[3]);
    last = match.index + match[0].length;
  }
  return out + escape(text.slice(last));
}

function referencePage(markdown, programs) {
  const lines = markdown.split('\n');
  const out = [];
  let paragraph = [];
  let list = null;
  const flush = () => {
    if (paragraph.length > 0) out.push(`<p>${inline(paragraph.join(' '))}</p>`);
    paragraph = [];
    if (list) out.push(`<ul>${list.map((item) => `<li>${inline(item)}</li>`).join('')}</ul>`);
    list = null;
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (line.startsWith('```')) {
      flush();
      const code = [];
      for (i++; i < lines.length && !lines[i].startsWith('```'); i++) code.push(lines[i]);
      out.push(`<pre><code>${escape(code.join('\n'))}</code></pre>`);
      continue;
    }
    const heading = line.match(/^(#{1,6})\s+(.*)$/);
    if (heading) {
      flush();
      const level = heading[1].length;
      const words = heading[2];
      const program = programs.find((name) => words === name || words.startsWith(`${name} `));
      const anchor = program ? `<a id="${program}"></a>` : '';
      out.push(`<h${level} id="${slug(words)}">${anchor}${inline(words)}</h${level}>`);
      continue;
    }
    if (line.startsWith('|')) {
      flush();
      const rows = [];
      for (; i < lines.length && lines[i].startsWith('|'); i++) rows.push(lines[i]);
      i--;
      const cells = (row) => row.replace(/^\||\|$/g, '').split('|').map((cell) => cell.trim());
      const body = rows.filter((row, k) => !(k === 1 && /^[|\s:-]+$/.test(row)));
      out.push(`<table>${body.map((row, k) => `<tr>${cells(row).map((cell) => (k === 0 ? `<th>${inline(cell)}</th>` : `<td>${inline(cell)}</td>`)).join('')}</tr>`).join('')}</table>`);
      continue;
    }
    const item = line.match(/^\s*(?:-|[0-9]+\.)\s+(.*)$/);
    if (item) {
      if (paragraph.length > 0) { out.push(`<p>${inline(paragraph.join(' '))}</p>`); paragraph = []; }
      list = list || [];
      list.push(item[1]);
      continue;
    }
    if (line.trim() === '') { flush(); continue; }
    if (list && /^\s+/.test(line)) { list[list.length - 1] += ` ${line.trim()}`; continue; }
    paragraph.push(line.trim());
  }
  flush();
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>The programs: their dialogues and files</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="style.css">
</head>
<body class="reference">
<div id="page">
<p><a href="index.html">Back to the page</a></p>
${out.join('\n')}
</div>
</body>
</html>
`;
}

module.exports = { referencePage, slug };
