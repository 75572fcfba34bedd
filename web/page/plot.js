// A picture of one result file: its series (the sample, the theory beside it, the band of
// sampling error around the theory, the held curves of earlier runs) on labelled axes,
// drawn by uPlot on a canvas. The sample with the most points is uPlot's own series, so
// that a path of a million points is drawn by uPlot's per-pixel decimation and can be
// zoomed into (drag across the picture; a double click shows it whole again); the
// theory, bands, bars and marks are drawn over and under it in uPlot's drawing hooks.
// Everything is drawn inside the frame: the ranges hold every point, band edge and bar,
// and the label of a mark (the time T) stands above the frame. The same picture is
// written as SVG (and, from the SVG, as PNG) for download.
import uPlot from './vendor/uPlot.esm.js';
import { plainText, svgSpans } from './math.js';

export const COLOURS = {
  sample: '#1f5fa8',
  theory: '#c0392b',
  band: 'rgba(192, 57, 43, 0.18)',
  bandEdge: 'rgba(192, 57, 43, 0.55)',
  sampleFill: 'rgba(31, 95, 168, 0.45)',
  mark: '#666',
};
// The held curves, one colour each, drawn faded under the current run.
export const HELD = ['#2e8b57', '#8e44ad', '#d35400', '#16a085', '#7f8c8d', '#b7950b'];

const DASHED = new Set(['dashed', 'dashed_points']);
const FONT = '12px system-ui, sans-serif';

// The series uPlot draws itself: the line with the most points, if any.
function primaryOf(picture) {
  let best = -1;
  picture.series.forEach((s, i) => {
    if ((s.look === 'line') && s.role === 'sample' && (best < 0 || s.x.length > picture.series[best].x.length))
      best = i;
  });
  return best;
}

function extentOf(values, into, positive) {
  for (let i = 0; i < values.length; i++) {
    const v = values[i];
    if (!Number.isFinite(v) || (positive && !(v > 0)))
      continue;
    if (v < into[0]) into[0] = v;
    if (v > into[1]) into[1] = v;
  }
}

// The ranges of the picture: the series library's, widened to hold every point, band
// edge, bar and held curve, with a little room above.
export function rangesOf(picture, held = []) {
  const x = [Infinity, -Infinity];
  const y = [Infinity, -Infinity];
  const positive = picture.logY;
  const all = [...picture.series, ...held];
  for (const s of all) {
    if (s.look === 'boxes' || s.look === 'cells') {
      const half = picture.boxWidth / 2;
      extentOf(Array.from(s.x, (v) => v - half), x);
      extentOf(Array.from(s.x, (v) => v + half), x);
      if (!positive && s.look === 'boxes') extentOf([0], y);
    } else {
      extentOf(s.x, x);
    }
    if (s.look === 'error_bars' && s.high) {
      extentOf(Array.from(s.y, (v, i) => v - s.high[i]), y, positive);
      extentOf(Array.from(s.y, (v, i) => v + s.high[i]), y, positive);
    } else {
      extentOf(s.y, y, positive);
      if (s.high) extentOf(s.high, y, positive);
    }
  }
  for (const mark of picture.marks) extentOf([mark.x], x);
  const [gx0, gx1] = picture.xRange;
  const [gy0, gy1] = picture.yRange;
  if (gx0 !== null && gx1 !== null && gx1 > gx0) { x[0] = Math.min(x[0], gx0); x[1] = Math.max(x[1], gx1); }
  if (gy0 !== null && gy1 !== null && gy1 > gy0 && (!positive || gy0 > 0)) {
    y[0] = Math.min(y[0], gy0); y[1] = Math.max(y[1], gy1);
  }
  if (!(x[1] > x[0])) { x[0] = Number.isFinite(x[0]) ? x[0] - 0.5 : 0; x[1] = x[0] + 1; }
  if (!(y[1] > y[0])) {
    const at = Number.isFinite(y[0]) ? y[0] : positive ? 1 : 0;
    y[0] = positive ? at / 2 : at - 0.5; y[1] = positive ? at * 2 : at + 0.5;
  }
  if (positive) { y[1] *= Math.pow(y[1] / y[0], 0.05); }
  else { const room = (y[1] - y[0]) * 0.05; y[1] += room; if (y[0] < 0) y[0] -= room; }
  return { x, y };
}

// The points of a series cut down to at most four per column of `columns` columns over
// [x0, x1]: each column's first, lowest, highest and last point, so that a line joining
// them keeps every excursion.
export function toColumns(xs, ys, x0, x1, columns) {
  if (xs.length <= 4 * columns)
    return [xs, ys];
  const keptX = [], keptY = [];
  const width = (x1 - x0) / columns;
  let column = null, first, low, high, last, lowX, highX, lastX, firstX;
  const flush = () => {
    if (column === null) return;
    const middle = lowX <= highX ? [[lowX, low], [highX, high]] : [[highX, high], [lowX, low]];
    for (const [px, py] of [[firstX, first], ...middle, [lastX, last]]) { keptX.push(px); keptY.push(py); }
  };
  for (let i = 0; i < xs.length; i++) {
    const c = Math.floor((xs[i] - x0) / width);
    if (c !== column) {
      flush();
      column = c;
      first = low = high = last = ys[i];
      firstX = lowX = highX = lastX = xs[i];
      continue;
    }
    if (ys[i] < low) { low = ys[i]; lowX = xs[i]; }
    if (ys[i] > high) { high = ys[i]; highX = xs[i]; }
    last = ys[i];
    lastX = xs[i];
  }
  flush();
  return [keptX, keptY];
}

function styleOf(s) {
  if (s.held !== undefined)
    return { stroke: HELD[s.held % HELD.length], fill: HELD[s.held % HELD.length], width: 1.5, alpha: 0.6 };
  if (s.role === 'theory') return { stroke: COLOURS.theory, fill: COLOURS.theory, width: 2.25, alpha: 1 };
  if (s.role === 'band') return { stroke: COLOURS.bandEdge, fill: COLOURS.band, width: 1, alpha: 1 };
  return { stroke: COLOURS.sample, fill: COLOURS.sampleFill, width: 1.5, alpha: 1 };
}

// One series in its look, on a 2D context, through `toX`/`toY` (device pixels).
function drawSeries(g, s, picture, toX, toY, frame, scale) {
  const style = styleOf(s);
  g.globalAlpha = style.alpha;
  g.strokeStyle = style.stroke;
  g.fillStyle = style.fill;
  g.lineWidth = style.width * scale;
  g.setLineDash(DASHED.has(s.look) ? [7 * scale, 4 * scale] : []);
  const half = picture.boxWidth / 2;
  const mark = (x, y, size) => g.fillRect(toX(x) - size * scale / 2, toY(y) - size * scale / 2, size * scale, size * scale);
  switch (s.look) {
  case 'area': {
    g.beginPath();
    let started = false;
    for (let i = 0; i < s.x.length; i++) {
      if (!Number.isFinite(s.y[i])) continue;
      if (started) g.lineTo(toX(s.x[i]), toY(s.y[i])); else g.moveTo(toX(s.x[i]), toY(s.y[i]));
      started = true;
    }
    for (let i = s.x.length - 1; i >= 0; i--)
      if (Number.isFinite(s.high[i])) g.lineTo(toX(s.x[i]), toY(s.high[i]));
    g.closePath();
    g.fill();
    break;
  }
  case 'cells':
  case 'boxes':
    for (let i = 0; i < s.x.length; i++) {
      const x0 = toX(s.x[i] - half), x1 = toX(s.x[i] + half);
      const low = s.look === 'cells' ? s.y[i] : (picture.logY ? frame.y0 : 0);
      const high = s.look === 'cells' ? s.high[i] : s.y[i];
      if (!Number.isFinite(low) || !Number.isFinite(high)) continue;
      const y0 = toY(low), y1 = toY(high);
      g.fillRect(x0, Math.min(y0, y1), Math.max(1, x1 - x0), Math.abs(y0 - y1));
      if (s.look === 'boxes') {
        g.lineWidth = 1 * scale;
        g.strokeRect(x0, Math.min(y0, y1), Math.max(1, x1 - x0), Math.abs(y0 - y1));
      }
    }
    break;
  case 'error_bars':
    for (let i = 0; i < s.x.length; i++) {
      const px = toX(s.x[i]);
      g.beginPath(); g.moveTo(px, toY(s.y[i] - s.high[i])); g.lineTo(px, toY(s.y[i] + s.high[i])); g.stroke();
    }
    break;
  case 'points': {
    // Marks as large as the room between them allows, so that close ones stay apart.
    const room = Math.abs(toX(s.x[s.x.length - 1]) - toX(s.x[0])) / Math.max(1, s.x.length - 1) / scale;
    const size = Math.max(2.5, Math.min(s.role === 'theory' ? 6 : 4, 0.7 * room));
    for (let i = 0; i < s.x.length; i++)
      if (Number.isFinite(s.y[i])) mark(s.x[i], s.y[i], size);
    break;
  }
  default: {
    const [xs, ys] = toColumns(s.x, s.y, frame.x0, frame.x1, Math.max(1, Math.round(frame.width)));
    g.beginPath();
    let drawing = false;
    for (let i = 0; i < xs.length; i++) {
      if (!Number.isFinite(xs[i]) || !Number.isFinite(ys[i])) { drawing = false; continue; }
      if (drawing) g.lineTo(toX(xs[i]), toY(ys[i])); else g.moveTo(toX(xs[i]), toY(ys[i]));
      drawing = true;
    }
    g.stroke();
    if (s.look === 'line_points' || s.look === 'dashed_points')
      for (let i = 0; i < xs.length; i++) if (Number.isFinite(ys[i])) mark(xs[i], ys[i], 5);
  }
  }
  g.setLineDash([]);
  g.globalAlpha = 1;
}

// The order of drawing: bands and bars under the sample, the theory over it.
const UNDER = (s) => s.role === 'band' || s.look === 'boxes' || s.look === 'cells';

// The value of a series nearest x, for the cursor's readout.
function valueAt(s, x) {
  let lo = 0, hi = s.x.length - 1;
  if (hi < 0) return null;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (s.x[mid] <= x) lo = mid; else hi = mid;
  }
  const i = Math.abs(s.x[hi] - x) < Math.abs(s.x[lo] - x) ? hi : lo;
  return { x: s.x[i], y: s.y[i], high: s.high ? s.high[i] : undefined };
}

export function numberText(value) {
  if (!Number.isFinite(value)) return String(value);
  const magnitude = Math.abs(value);
  if (magnitude !== 0 && (magnitude >= 1e6 || magnitude < 1e-3)) return value.toExponential(3);
  return String(Number(value.toPrecision(5)));
}

// Draws `picture` into `box` (an element), with `held` curves (series of earlier runs,
// each with `held` its index and `label`). Returns the chart: {picture, redraw(), svg(),
// png(), destroy(), frame()}. `readout` is the element that shows the values at the
// cursor.
export function drawPicture(box, picture, { held = [], readout = null, height = 320 } = {}) {
  const ranges = rangesOf(picture, held);
  const primary = primaryOf(picture);
  const others = picture.series.filter((_, i) => i !== primary);
  let zoomed = false;
  const data = primary >= 0 ? [picture.series[primary].x, picture.series[primary].y] : [ranges.x.slice()];
  const series = [{}];
  if (primary >= 0) {
    const s = picture.series[primary];
    series.push({ label: plainText(s.label), stroke: COLOURS.sample, width: 1.5, points: { show: false },
      spanGaps: false, dash: DASHED.has(s.look) ? [7, 4] : undefined });
  }
  const frameOf = (u) => ({ x0: u.scales.x.min, x1: u.scales.x.max, y0: u.scales.y.min, y1: u.scales.y.max,
    width: u.bbox.width });
  const painter = (which) => (u) => {
    const g = u.ctx;
    const frame = frameOf(u);
    g.save();
    g.beginPath();
    g.rect(u.bbox.left, u.bbox.top, u.bbox.width, u.bbox.height);
    g.clip();
    const toX = (x) => u.valToPos(x, 'x', true);
    const toY = (y) => u.valToPos(y, 'y', true);
    const scale = uPlot.pxRatio;
    if (which === 'under') {
      for (const s of held) drawSeries(g, s, picture, toX, toY, frame, scale);
      for (const s of others) if (UNDER(s)) drawSeries(g, s, picture, toX, toY, frame, scale);
    } else {
      for (const s of others) if (!UNDER(s)) drawSeries(g, s, picture, toX, toY, frame, scale);
    }
    g.restore();
    if (which === 'over') {
      // The marks: a dotted line across the frame, its label above the frame.
      g.save();
      g.font = `${12 * scale}px system-ui, sans-serif`;
      for (const mark of picture.marks) {
        if (mark.x < frame.x0 || mark.x > frame.x1) continue;
        const px = Math.round(toX(mark.x)) + 0.5;
        g.strokeStyle = COLOURS.mark;
        g.lineWidth = scale;
        g.setLineDash([2 * scale, 3 * scale]);
        g.beginPath(); g.moveTo(px, u.bbox.top); g.lineTo(px, u.bbox.top + u.bbox.height); g.stroke();
        g.setLineDash([]);
        g.fillStyle = '#333';
        g.textBaseline = 'bottom';
        const text = plainText(mark.label);
        const width = g.measureText(text).width;
        g.textAlign = px + width / 2 > u.bbox.left + u.bbox.width ? 'right' : px - width / 2 < u.bbox.left ? 'left' : 'center';
        g.fillText(text, px, u.bbox.top - 3 * scale);
      }
      if (picture.empty) {
        g.fillStyle = '#555';
        g.textAlign = 'center';
        g.textBaseline = 'middle';
        g.fillText(plainText(picture.empty), u.bbox.left + u.bbox.width / 2, u.bbox.top + u.bbox.height / 2);
      }
      g.restore();
    }
  };
  const showReadout = (u) => {
    if (!readout) return;
    const left = u.cursor.left;
    if (left == null || left < 0) { readout.textContent = ''; return; }
    const x = u.posToVal(left, 'x');
    const parts = [`${plainText(picture.xLabel.split(' ').at(-1) || 'x')} = ${numberText(x)}`];
    for (const s of [...picture.series, ...held]) {
      if (s.role === 'band' && !s.high) continue;
      const at = valueAt(s, x);
      if (!at) continue;
      const name = s.held !== undefined ? `held ${s.held + 1}` : s.role;
      parts.push(s.role === 'band' || s.look === 'cells'
        ? `${name} ${numberText(at.y)} to ${numberText(at.high)}`
        : `${name} ${numberText(at.y)}`);
    }
    readout.textContent = parts.join('  ·  ');
  };
  const width = Math.max(200, box.clientWidth || 600);
  const options = {
    width,
    height,
    padding: [22, 14, 0, 0],
    legend: { show: false },
    scales: {
      x: { time: false, range: (u, min, max) => (zoomed && min !== null && max !== null && max > min ? [min, max] : ranges.x) },
      y: { range: () => ranges.y, distr: picture.logY ? 3 : 1 },
    },
    axes: [
      { label: plainText(picture.xLabel), font: FONT, labelFont: FONT, stroke: '#333', grid: { stroke: '#e6e6e6', width: 1 },
        ticks: { stroke: '#bbb', width: 1 }, labelSize: 18 },
      { label: plainText(picture.yLabel), font: FONT, labelFont: FONT, stroke: '#333', grid: { stroke: '#e6e6e6', width: 1 },
        ticks: { stroke: '#bbb', width: 1 }, labelSize: 20, labelGap: 4,
        size: (u, values) => 16 + 8 * Math.max(3, ...(values || []).map((v) => String(v).length)) },
    ],
    series,
    cursor: { drag: { x: true, y: false, setScale: false }, points: { show: false } },
    hooks: {
      drawAxes: [painter('under')],
      draw: [painter('over')],
      setCursor: [showReadout],
      setSelect: [(u) => {
        if (u.select.width < 3) return;
        const min = u.posToVal(u.select.left, 'x');
        const max = u.posToVal(u.select.left + u.select.width, 'x');
        zoomed = true;
        u.setScale('x', { min, max });
        u.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
      }],
    },
  };
  const u = new uPlot(options, data, box);
  // A double click shows the whole picture again.
  u.root.addEventListener('dblclick', () => { zoomed = false; }, true);
  u.over.addEventListener('dblclick', () => u.setScale('x', { min: ranges.x[0], max: ranges.x[1] }));
  return {
    picture,
    plot: u,
    frame: () => ({ x0: u.scales.x.min, x1: u.scales.x.max, y0: u.scales.y.min, y1: u.scales.y.max }),
    resize: (w, h = height) => u.setSize({ width: Math.max(200, w), height: h }),
    destroy: () => u.destroy(),
    svg: (heading, legend) => pictureSvg(picture, held, { x0: u.scales.x.min, x1: u.scales.x.max, y0: ranges.y[0], y1: ranges.y[1] }, heading, legend),
  };
}

// Ticks at 1, 2 or 5 times a power of ten, about `count` of them over [low, high]; on a
// logarithmic axis the powers of ten.
export function ticks(low, high, count, log = false) {
  if (log) {
    const values = [];
    for (let e = Math.ceil(Math.log10(low)); e <= Math.floor(Math.log10(high)); e++) values.push(Math.pow(10, e));
    return values.length >= 2 ? values : [low, high];
  }
  const raw = (high - low) / Math.max(1, count);
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw) || raw;
  const values = [];
  for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step)
    values.push(Math.abs(v) < step * 1e-9 ? 0 : Number(v.toPrecision(12)));
  return values;
}

const escapeXml = (text) => String(text).replace(/[<>&"']/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' }[c]));

function svgColour(s) {
  const style = styleOf(s);
  return style;
}

// The picture as an SVG document: the heading lines above, the frame with its axes, the
// series as paths clipped to the frame, the legend below. `legend` is [{label, role,
// look, held}].
export function pictureSvg(picture, held, frame, heading, legend) {
  const W = 960, left = 78, right = 24, top = 70, plotH = 420;
  const legendH = 22 * legend.length + 16;
  const H = top + plotH + 56 + legendH;
  const plotW = W - left - right;
  const log = picture.logY;
  const toX = (x) => left + (x - frame.x0) / (frame.x1 - frame.x0) * plotW;
  const ly = (y) => (log ? Math.log10(y) : y);
  const toY = (y) => top + plotH - (ly(y) - ly(frame.y0)) / (ly(frame.y1) - ly(frame.y0)) * plotH;
  const out = [];
  out.push(`<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}" font-family="DejaVu Sans, Arial, sans-serif" font-size="13">`);
  out.push(`<rect width="${W}" height="${H}" fill="#fff"/>`);
  out.push(`<text x="${left}" y="22" font-size="15" font-weight="bold">${svgSpans(heading[0], escapeXml)}</text>`);
  if (heading[1]) out.push(`<text x="${left}" y="42" font-size="12" fill="#444">${svgSpans(heading[1], escapeXml)}</text>`);
  out.push(`<defs><clipPath id="frame"><rect x="${left}" y="${top}" width="${plotW}" height="${plotH}"/></clipPath></defs>`);
  for (const v of ticks(frame.x0, frame.x1, 8)) {
    const px = toX(v).toFixed(1);
    out.push(`<line x1="${px}" y1="${top}" x2="${px}" y2="${top + plotH}" stroke="#e6e6e6"/>`);
    out.push(`<text x="${px}" y="${top + plotH + 18}" text-anchor="middle">${escapeXml(numberText(v))}</text>`);
  }
  for (const v of ticks(frame.y0, frame.y1, 6, log)) {
    const py = toY(v).toFixed(1);
    out.push(`<line x1="${left}" y1="${py}" x2="${left + plotW}" y2="${py}" stroke="#e6e6e6"/>`);
    out.push(`<text x="${left - 6}" y="${py}" text-anchor="end" dominant-baseline="middle">${escapeXml(numberText(v))}</text>`);
  }
  out.push(`<text x="${left + plotW / 2}" y="${top + plotH + 40}" text-anchor="middle">${svgSpans(picture.xLabel, escapeXml)}</text>`);
  out.push(`<text transform="translate(18 ${top + plotH / 2}) rotate(-90)" text-anchor="middle">${svgSpans(picture.yLabel, escapeXml)}</text>`);
  out.push('<g clip-path="url(#frame)">');
  const fmt = (v) => v.toFixed(2);
  const seriesSvg = (s) => {
    const style = svgColour(s);
    const dash = DASHED.has(s.look) ? ' stroke-dasharray="7 4"' : '';
    const opacity = style.alpha < 1 ? ` opacity="${style.alpha}"` : '';
    const half = picture.boxWidth / 2;
    if (s.look === 'area') {
      const points = [];
      for (let i = 0; i < s.x.length; i++) if (Number.isFinite(s.y[i])) points.push(`${fmt(toX(s.x[i]))},${fmt(toY(s.y[i]))}`);
      for (let i = s.x.length - 1; i >= 0; i--) if (Number.isFinite(s.high[i])) points.push(`${fmt(toX(s.x[i]))},${fmt(toY(s.high[i]))}`);
      return `<polygon points="${points.join(' ')}" fill="${style.fill}"${opacity}/>`;
    }
    if (s.look === 'boxes' || s.look === 'cells') {
      const rects = [];
      for (let i = 0; i < s.x.length; i++) {
        const low = s.look === 'cells' ? s.y[i] : (log ? frame.y0 : 0);
        const high = s.look === 'cells' ? s.high[i] : s.y[i];
        if (!Number.isFinite(low) || !Number.isFinite(high)) continue;
        const x0 = toX(s.x[i] - half), x1 = toX(s.x[i] + half), y0 = toY(low), y1 = toY(high);
        rects.push(`<rect x="${fmt(x0)}" y="${fmt(Math.min(y0, y1))}" width="${fmt(Math.max(1, x1 - x0))}" height="${fmt(Math.abs(y0 - y1))}"/>`);
      }
      return `<g fill="${style.fill}"${s.look === 'boxes' ? ` stroke="${style.stroke}" stroke-width="0.75"` : ''}${opacity}>${rects.join('')}</g>`;
    }
    if (s.look === 'error_bars') {
      const lines = [];
      for (let i = 0; i < s.x.length; i++)
        lines.push(`M${fmt(toX(s.x[i]))} ${fmt(toY(s.y[i] - s.high[i]))}V${fmt(toY(s.y[i] + s.high[i]))}`);
      return `<path d="${lines.join('')}" stroke="${style.stroke}" fill="none"${opacity}/>`;
    }
    if (s.look === 'points') {
      const size = s.role === 'theory' ? 6 : 4;
      const marks = [];
      for (let i = 0; i < s.x.length; i++)
        if (Number.isFinite(s.y[i])) marks.push(`<rect x="${fmt(toX(s.x[i]) - size / 2)}" y="${fmt(toY(s.y[i]) - size / 2)}" width="${size}" height="${size}"/>`);
      return `<g fill="${style.fill}"${opacity}>${marks.join('')}</g>`;
    }
    const [xs, ys] = toColumns(s.x, s.y, frame.x0, frame.x1, plotW);
    let d = '';
    let drawing = false;
    for (let i = 0; i < xs.length; i++) {
      if (!Number.isFinite(xs[i]) || !Number.isFinite(ys[i])) { drawing = false; continue; }
      d += `${drawing ? 'L' : 'M'}${fmt(toX(xs[i]))} ${fmt(toY(ys[i]))}`;
      drawing = true;
    }
    return `<path d="${d}" stroke="${style.stroke}" stroke-width="${style.width}" fill="none"${dash}${opacity}/>`;
  };
  for (const s of held) out.push(seriesSvg(s));
  for (const s of picture.series) if (UNDER(s)) out.push(seriesSvg(s));
  for (const s of picture.series) if (!UNDER(s)) out.push(seriesSvg(s));
  out.push('</g>');
  out.push(`<rect x="${left}" y="${top}" width="${plotW}" height="${plotH}" fill="none" stroke="#555"/>`);
  for (const mark of picture.marks) {
    if (mark.x < frame.x0 || mark.x > frame.x1) continue;
    const px = toX(mark.x).toFixed(1);
    out.push(`<line x1="${px}" y1="${top}" x2="${px}" y2="${top + plotH}" stroke="${COLOURS.mark}" stroke-dasharray="2 3"/>`);
    out.push(`<text x="${px}" y="${top - 5}" text-anchor="middle">${svgSpans(mark.label, escapeXml)}</text>`);
  }
  legend.forEach((entry, i) => {
    const y = top + plotH + 62 + 22 * i;
    const style = styleOf(entry);
    const swatch = ['area', 'boxes', 'cells'].includes(entry.look)
      ? `<rect x="${left}" y="${y - 6}" width="28" height="12" fill="${style.fill}"${entry.look === 'boxes' ? ` stroke="${style.stroke}"` : ''}/>`
      : entry.look === 'points'
        ? `<rect x="${left + 11}" y="${y - 3}" width="6" height="6" fill="${style.fill}"/>`
        : `<line x1="${left}" y1="${y}" x2="${left + 28}" y2="${y}" stroke="${style.stroke}" stroke-width="${style.width}"${DASHED.has(entry.look) ? ' stroke-dasharray="7 4"' : ''}${style.alpha < 1 ? ` opacity="${style.alpha}"` : ''}/>`;
    out.push(`${swatch}<text x="${left + 38}" y="${y}" dominant-baseline="middle">${svgSpans(entry.label, escapeXml)}</text>`);
  });
  out.push('</svg>');
  return out.join('\n');
}

// A PNG of an SVG document, drawn at twice its size.
export async function pngOf(svgText) {
  const blob = new Blob([svgText], { type: 'image/svg+xml' });
  const url = URL.createObjectURL(blob);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth * 2;
    canvas.height = image.naturalHeight * 2;
    const g = canvas.getContext('2d');
    g.scale(2, 2);
    g.drawImage(image, 0, 0);
    return await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  } finally {
    URL.revokeObjectURL(url);
  }
}
