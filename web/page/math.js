// The formulas in the words of the pictures and the form, set as mathematics. The series
// library writes its formulas in a plain markup ("N_0 e^{(m-1)λt}": _ a subscript, ^ a
// superscript, braces a group); the page typesets them with KaTeX, and a downloaded
// picture (SVG, PNG) sets them as raised and lowered text.
import katex from './vendor/katex.esm.js';

// A word belongs to a formula when it is an operator, a number, a single letter or holds
// a formula's characters; a run of such words is set as one formula when it holds a
// subscript, a superscript or a Greek letter (so "S = 100" stays words).
const FORMULA_WORD = /^(?:[=+\-−·×/<>≤≥≠]|[0-9.,]+|[A-Za-z]|[^\s]*[_^(){}λμαβγδσρκ][^\s]*)$/u;
const MARKED = /[_^λμαβγδσρκ]/u;

const TEX_OF = { 'λ': '\\lambda ', 'μ': '\\mu ', 'α': '\\alpha ', 'β': '\\beta ', 'γ': '\\gamma ', 'δ': '\\delta ',
  'σ': '\\sigma ', 'ρ': '\\rho ', 'κ': '\\kappa ', '≠': '\\neq ', '≤': '\\le ', '≥': '\\ge ', '·': '\\cdot ',
  '×': '\\times ', '−': '-', '%': '\\%', '#': '\\#', '&': '\\&', '$': '\\$' };

// The text cut into words and formulas: [{math: bool, text}].
export function pieces(text) {
  const words = String(text).split(/(\s+)/);
  const result = [];
  let run = [];
  const flush = () => {
    if (run.length === 0)
      return;
    // Trailing blanks and punctuation stay words.
    let formula = run.join('');
    const tail = formula.match(/[\s,;:.]*$/)[0];
    formula = formula.slice(0, formula.length - tail.length);
    if (MARKED.test(formula))
      result.push({ math: true, text: formula });
    else
      result.push({ math: false, text: formula });
    if (tail)
      result.push({ math: false, text: tail });
    run = [];
  };
  for (const word of words) {
    if (word === '')
      continue;
    if (/^\s+$/.test(word)) {
      if (run.length > 0) run.push(word);
      else result.push({ math: false, text: word });
      continue;
    }
    const bare = word.replace(/[,;:]$/, '');
    if (FORMULA_WORD.test(bare) && bare !== '') {
      run.push(word);
      if (bare !== word) flush();
    } else {
      flush();
      result.push({ math: false, text: word });
    }
  }
  flush();
  // Neighbouring words joined again.
  const merged = [];
  for (const piece of result) {
    const last = merged.at(-1);
    if (last && !last.math && !piece.math) last.text += piece.text;
    else merged.push({ ...piece });
  }
  return merged;
}

export function texOf(formula) {
  let tex = '';
  for (const c of formula) tex += TEX_OF[c] ?? c;
  // A multi-letter word inside a formula, such as "seed", as upright text.
  return tex.replace(/(?<![\\A-Za-z])([A-Za-z]{3,})/g, '\\text{$1}');
}

// The text as DOM nodes: words as text, formulas typeset.
export function mathNodes(text) {
  const nodes = [];
  for (const piece of pieces(text)) {
    if (!piece.math) {
      nodes.push(document.createTextNode(piece.text));
      continue;
    }
    const span = document.createElement('span');
    span.className = 'formula';
    try {
      katex.render(texOf(piece.text), span, { throwOnError: true, output: 'htmlAndMathml' });
    } catch {
      span.textContent = plainText(piece.text);
    }
    nodes.push(span);
  }
  return nodes;
}

// A formula written in TeX, typeset.
export function texElement(tex, className = 'formula') {
  const span = document.createElement('span');
  span.className = className;
  try {
    katex.render(tex, span, { throwOnError: true, output: 'htmlAndMathml' });
  } catch {
    span.textContent = tex;
  }
  return span;
}

// A symbol of the markup ("N_0", "λ", "seed"), typeset.
export function symbolElement(symbol) {
  return texElement(texOf(symbol), 'formula symbol');
}

// An element holding the text with its formulas typeset.
export function mathElement(tag, text, className = '') {
  const node = document.createElement(tag);
  if (className) node.className = className;
  node.append(...mathNodes(text));
  return node;
}

// The markup's parts: [{text, shift}] with shift -1 for a subscript, +1 a superscript.
function scripts(formula) {
  const parts = [];
  const push = (text, shift) => {
    const last = parts.at(-1);
    if (last && last.shift === shift) last.text += text;
    else if (text) parts.push({ text, shift });
  };
  let i = 0;
  const group = () => {
    if (formula[i] === '{') {
      const end = formula.indexOf('}', i);
      const inner = formula.slice(i + 1, end < 0 ? formula.length : end);
      i = end < 0 ? formula.length : end + 1;
      return inner;
    }
    const c = [...formula.slice(i)][0] || '';
    i += c.length;
    return c;
  };
  while (i < formula.length) {
    const c = formula[i];
    if (c === '_' || c === '^') {
      i++;
      push(group(), c === '_' ? -1 : 1);
      continue;
    }
    push(c, 0);
    i++;
  }
  return parts;
}

// The text with its formulas as SVG text spans, raised and lowered; `escape` makes text safe.
export function svgSpans(text, escape) {
  let out = '';
  for (const piece of pieces(text)) {
    if (!piece.math) {
      out += escape(piece.text);
      continue;
    }
    for (const part of scripts(piece.text.replace(/-/g, '−'))) {
      // Letters in italics, as mathematics sets its variables; numbers and signs upright.
      if (part.shift === 0) out += part.text.split(/([A-Za-zα-ω]+)/u)
        .map((run, i) => (i % 2 === 1 ? `<tspan font-style="italic">${escape(run)}</tspan>` : escape(run))).join('');
      else out += `<tspan font-size="70%" dy="${part.shift > 0 ? '-0.45em' : '0.3em'}">${escape(part.text)}</tspan>` +
        `<tspan dy="${part.shift > 0 ? '0.45em' : '-0.3em'}">\u200b</tspan>`;
    }
  }
  return out;
}

const SUB = { 0: '₀', 1: '₁', 2: '₂', 3: '₃', 4: '₄', 5: '₅', 6: '₆', 7: '₇', 8: '₈', 9: '₉', '+': '₊', '-': '₋', '(': '₍', ')': '₎',
  a: 'ₐ', e: 'ₑ', i: 'ᵢ', n: 'ₙ', t: 'ₜ', k: 'ₖ' };
const SUP = { 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹', '+': '⁺', '-': '⁻', '−': '⁻',
  '(': '⁽', ')': '⁾', n: 'ⁿ', t: 'ᵗ', m: 'ᵐ', i: 'ⁱ', a: 'ᵃ', e: 'ᵉ', k: 'ᵏ' };

// The text with its formulas in Unicode sub- and superscripts where they exist (for a
// canvas or a title without markup).
export function plainText(text) {
  let out = '';
  for (const piece of pieces(text)) {
    if (!piece.math) {
      out += piece.text;
      continue;
    }
    for (const part of scripts(piece.text)) {
      if (part.shift === 0) { out += part.text; continue; }
      const table = part.shift > 0 ? SUP : SUB;
      const all = [...part.text].every((c) => table[c]);
      out += all ? [...part.text].map((c) => table[c]).join('') : `${part.shift > 0 ? '^' : '_'}(${part.text})`;
    }
  }
  return out;
}
