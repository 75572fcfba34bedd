// A picture of one result file on a canvas: its series (the sample, the theory beside it,
// the band of sampling error around the theory) on labelled axes. The series come from
// the worker already cut down to a few points per pixel column; a series with more points
// than the canvas has columns is reduced once more, keeping each column's extremes.

const STYLE = {
  sample: { stroke: '#1f5fa8', fill: 'rgba(31, 95, 168, 0.35)', width: 1.5 },
  theory: { stroke: '#b3261e', fill: 'rgba(179, 38, 30, 0.35)', width: 1.5 },
  band: { stroke: 'rgba(179, 38, 30, 0.5)', fill: 'rgba(179, 38, 30, 0.16)', width: 1 },
};
const DASHED = new Set(['dashed', 'dashed_points']);
const MARGIN = { left: 64, right: 16, top: 12, bottom: 44 };

// Ticks at 1, 2 or 5 times a power of ten, about `count` of them over [low, high].
function ticks(low, high, count) {
  const span = high - low;
  const raw = span / Math.max(1, count);
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw) || raw;
  const first = Math.ceil(low / step) * step;
  const values = [];
  for (let v = first; v <= high + step * 1e-9; v += step)
    values.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  return values;
}

function tickText(value) {
  const magnitude = Math.abs(value);
  if (magnitude !== 0 && (magnitude >= 1e6 || magnitude < 1e-3))
    return value.toExponential(1);
  return String(Number(value.toPrecision(6)));
}

function extent(series) {
  let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
  const take = (xs, ys) => {
    for (let i = 0; i < xs.length; i++) {
      const x = xs[i], y = ys[i];
      if (!Number.isFinite(x) || !Number.isFinite(y))
        continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
  };
  for (const s of series) {
    if (s.role === 'band') {
      take(s.x, s.low);
      take(s.x, s.high);
    } else {
      take(s.x, s.y);
    }
  }
  if (!(x1 > x0)) { x0 -= 0.5; x1 += 0.5; }
  if (!(y1 > y0)) { y0 -= 0.5; y1 += 0.5; }
  const pad = (y1 - y0) * 0.04;
  return { x0, x1, y0: y0 - pad, y1: y1 + pad };
}

// The points of a series reduced to at most four per pixel column of the canvas.
function toColumns(xs, ys, toX, columns) {
  if (xs.length <= 4 * columns)
    return [xs, ys];
  const keptX = [], keptY = [];
  let column = -Infinity, first, low, high, last, lowX, highX, lastX, firstX;
  const flush = () => {
    if (column === -Infinity)
      return;
    const middle = lowX <= highX ? [[lowX, low], [highX, high]] : [[highX, high], [lowX, low]];
    for (const [px, py] of [[firstX, first], ...middle, [lastX, last]]) {
      keptX.push(px);
      keptY.push(py);
    }
  };
  for (let i = 0; i < xs.length; i++) {
    const c = Math.floor(toX(xs[i]));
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

function polyline(g, xs, ys, toX, toY) {
  g.beginPath();
  let drawing = false;
  for (let i = 0; i < xs.length; i++) {
    if (!Number.isFinite(xs[i]) || !Number.isFinite(ys[i])) {
      drawing = false;
      continue;
    }
    if (drawing) g.lineTo(toX(xs[i]), toY(ys[i]));
    else g.moveTo(toX(xs[i]), toY(ys[i]));
    drawing = true;
  }
  g.stroke();
}

// One series in its look: a line (solid or dashed), marks, bars, a shaded area between
// its two edges, a shaded box per point, or error bars.
function drawSeries(g, s, picture, toX, toY, columns, bottom) {
  const style = STYLE[s.role] || STYLE.sample;
  g.strokeStyle = style.stroke;
  g.fillStyle = style.fill;
  g.lineWidth = style.width;
  g.setLineDash(DASHED.has(s.look) ? [6, 4] : []);
  const half = (picture.box_width || 1) / 2;
  switch (s.look) {
  case 'area': {
    const [xl, low] = toColumns(s.x, s.y, toX, columns);
    const [xh, high] = toColumns(s.x, s.high, toX, columns);
    g.beginPath();
    xl.forEach((x, i) => (i === 0 ? g.moveTo(toX(x), toY(low[i])) : g.lineTo(toX(x), toY(low[i]))));
    for (let i = xh.length - 1; i >= 0; i--)
      g.lineTo(toX(xh[i]), toY(high[i]));
    g.closePath();
    g.fill();
    break;
  }
  case 'cells':
  case 'boxes':
    for (let i = 0; i < s.x.length; i++) {
      const x0 = toX(s.x[i] - half), x1 = toX(s.x[i] + half);
      const yLow = s.look === 'cells' ? toY(s.y[i]) : toY(Math.max(0, Math.min(s.y[i], picture.y_low ?? 0)));
      const yHigh = s.look === 'cells' ? toY(s.high[i]) : toY(s.y[i]);
      g.fillRect(x0, Math.min(yLow, yHigh), Math.max(1, x1 - x0), Math.abs(yLow - yHigh));
      if (s.look === 'boxes')
        g.strokeRect(x0, Math.min(yLow, yHigh), Math.max(1, x1 - x0), Math.abs(yLow - yHigh));
    }
    break;
  case 'error_bars':
    for (let i = 0; i < s.x.length; i++) {
      const px = toX(s.x[i]);
      g.beginPath(); g.moveTo(px, toY(s.y[i] - s.high[i])); g.lineTo(px, toY(s.y[i] + s.high[i])); g.stroke();
    }
    break;
  case 'points':
    for (let i = 0; i < s.x.length; i++)
      g.fillRect(toX(s.x[i]) - 1.5, toY(s.y[i]) - 1.5, 3, 3);
    break;
  default: {
    const [xs, ys] = toColumns(s.x, s.y, toX, columns);
    polyline(g, xs, ys, toX, toY);
    if (s.look === 'line_points' || s.look === 'dashed_points')
      for (let i = 0; i < xs.length; i++)
        g.fillRect(toX(xs[i]) - 2, toY(ys[i]) - 2, 4, 4);
  }
  }
  g.setLineDash([]);
}

// Draws `picture` on `canvas` at the canvas's size on the page.
export function drawPicture(canvas, picture) {
  const ratio = window.devicePixelRatio || 1;
  const cssWidth = canvas.clientWidth || 600;
  const cssHeight = canvas.clientHeight || 300;
  canvas.width = Math.round(cssWidth * ratio);
  canvas.height = Math.round(cssHeight * ratio);
  const g = canvas.getContext('2d');
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, cssWidth, cssHeight);

  const box = Number.isFinite(picture.x_low) && picture.x_high > picture.x_low &&
    Number.isFinite(picture.y_low) && picture.y_high > picture.y_low
    ? { x0: picture.x_low, x1: picture.x_high, y0: picture.y_low, y1: picture.y_high }
    : extent(picture.series);
  const left = MARGIN.left, right = cssWidth - MARGIN.right;
  const top = MARGIN.top, bottom = cssHeight - MARGIN.bottom;
  const toX = (x) => left + (x - box.x0) / (box.x1 - box.x0) * (right - left);
  const toY = (y) => bottom - (y - box.y0) / (box.y1 - box.y0) * (bottom - top);
  const columns = Math.max(1, Math.round((right - left) * ratio));

  // Axes, grid and ticks.
  g.font = '12px system-ui, sans-serif';
  g.fillStyle = '#333';
  g.strokeStyle = '#ddd';
  g.lineWidth = 1;
  g.textAlign = 'center';
  g.textBaseline = 'top';
  for (const v of ticks(box.x0, box.x1, Math.max(2, Math.floor((right - left) / 90)))) {
    const px = Math.round(toX(v)) + 0.5;
    g.beginPath(); g.moveTo(px, top); g.lineTo(px, bottom); g.stroke();
    g.fillText(tickText(v), px, bottom + 4);
  }
  g.textAlign = 'right';
  g.textBaseline = 'middle';
  for (const v of ticks(box.y0, box.y1, Math.max(2, Math.floor((bottom - top) / 50)))) {
    const py = Math.round(toY(v)) + 0.5;
    g.beginPath(); g.moveTo(left, py); g.lineTo(right, py); g.stroke();
    g.fillText(tickText(v), left - 6, py);
  }
  g.strokeStyle = '#555';
  g.strokeRect(left + 0.5, top + 0.5, right - left, bottom - top);
  g.textAlign = 'center';
  g.textBaseline = 'bottom';
  g.fillText(picture.xlabel, (left + right) / 2, cssHeight - 2);
  g.save();
  g.translate(12, (top + bottom) / 2);
  g.rotate(-Math.PI / 2);
  g.textBaseline = 'middle';
  g.fillText(picture.ylabel, 0, 0);
  g.restore();

  g.save();
  g.beginPath();
  g.rect(left, top, right - left, bottom - top);
  g.clip();
  const order = { band: 0, sample: 1, theory: 2 };
  const series = [...picture.series].sort((a, b) => order[a.role] - order[b.role]);
  for (const s of series)
    drawSeries(g, s, picture, toX, toY, columns, bottom);
  for (const mark of picture.marks || []) {
    const px = Math.round(toX(mark.x)) + 0.5;
    g.strokeStyle = '#777';
    g.setLineDash([2, 3]);
    g.beginPath(); g.moveTo(px, top); g.lineTo(px, bottom); g.stroke();
    g.setLineDash([]);
    g.fillStyle = '#555';
    g.textAlign = 'right';
    g.textBaseline = 'top';
    g.fillText(mark.label, px - 3, top + 3);
  }
  if (picture.empty) {
    g.fillStyle = '#555';
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.fillText(picture.empty, (left + right) / 2, (top + bottom) / 2);
  }
  g.restore();
}

// The legend's colour of a series, for the page's own list beside the canvas.
export function legendStyle(series) {
  const style = STYLE[series.role] || STYLE.sample;
  if (['area', 'cells', 'boxes'].includes(series.look))
    return `background: ${style.fill}`;
  if (series.look === 'points')
    return `border-top: 3px dotted ${style.stroke}`;
  return `border-top: 2px ${DASHED.has(series.look) ? 'dashed' : 'solid'} ${style.stroke}`;
}
