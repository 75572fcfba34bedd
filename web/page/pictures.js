// The pictures of a run, made in the worker: every series read into numbers and, where it
// has more points than a picture has pixel columns, cut down to the first, lowest,
// highest and last value of every column, so that a staircase keeps its envelope while
// the page draws a few thousand points. The downloads keep every byte; only the picture
// is decimated. A classic script, for importScripts.
(function (root) {
  'use strict';

  // Columns kept for a series: enough for a picture of that many device pixels.
  const COLUMNS = 2048;

  // The numbers of a tab-separated table (blanks around the fields allowed), one array
  // per column.
  function columnsOf(text, count) {
    const columns = Array.from({ length: count }, () => []);
    let start = 0;
    while (start < text.length) {
      let end = text.indexOf('\n', start);
      if (end < 0)
        end = text.length;
      if (end > start) {
        const fields = text.slice(start, end).split('\t');
        for (let c = 0; c < count; c++)
          columns[c].push(Number(fields[c]));
      }
      start = end + 1;
    }
    return columns.map((column) => Float64Array.from(column));
  }

  function range(values) {
    let low = Infinity;
    let high = -Infinity;
    for (const v of values) {
      if (v < low) low = v;
      if (v > high) high = v;
    }
    return [low, high];
  }

  // A series of points joined in order: kept whole when small, or else one column of
  // the picture at a time, each holding its first, lowest, highest and last value, so
  // that joining first -> low -> high -> last draws every excursion the points make.
  function decimated(x, y) {
    const [x0, x1] = range(x);
    if (x.length <= 2 * COLUMNS || !(x1 > x0))
      return { x: Array.from(x), y: Array.from(y), points: x.length };
    const keptX = [];
    const keptY = [];
    const width = (x1 - x0) / COLUMNS;
    let column = -1;
    let first = 0, low = 0, high = 0, last = 0, lowX = 0, highX = 0, firstX = 0, lastX = 0;
    const flush = () => {
      if (column < 0)
        return;
      const inOrder = lowX <= highX ? [[lowX, low], [highX, high]] : [[highX, high], [lowX, low]];
      for (const [px, py] of [[firstX, first], ...inOrder, [lastX, last]]) {
        keptX.push(px);
        keptY.push(py);
      }
    };
    for (let i = 0; i < x.length; i++) {
      const c = Math.min(COLUMNS - 1, Math.floor((x[i] - x0) / width));
      if (c !== column) {
        flush();
        column = c;
        first = low = high = last = y[i];
        firstX = lowX = highX = lastX = x[i];
        continue;
      }
      if (y[i] < low) { low = y[i]; lowX = x[i]; }
      if (y[i] > high) { high = y[i]; highX = x[i]; }
      last = y[i];
      lastX = x[i];
    }
    flush();
    return { x: keptX, y: keptY, points: x.length };
  }

  // The empirical distribution function of a sample, as a staircase.
  function distributionOf(values) {
    const sorted = Float64Array.from(values).sort();
    const x = new Float64Array(2 * sorted.length);
    const y = new Float64Array(2 * sorted.length);
    for (let i = 0; i < sorted.length; i++) {
      x[2 * i] = x[2 * i + 1] = sorted[i];
      y[2 * i] = i / sorted.length;
      y[2 * i + 1] = (i + 1) / sorted.length;
    }
    return { x, y };
  }

  // A picture of every result file drawn from the file alone: its sample, no theory.
  function picturesFromFiles(files, description) {
    const text = new TextDecoder();
    const pictures = [];
    for (const file of files) {
      const described = description.files.find((f) => f.name === file.name);
      if (!described || described.columns.length === 0)
        continue;
      const columns = columnsOf(text.decode(file.bytes), described.columns.length);
      let series;
      let xlabel;
      let ylabel;
      if (described.columns.length >= 2) {
        series = decimated(columns[0], columns[1]);
        [xlabel, ylabel] = described.columns;
      } else {
        const steps = distributionOf(columns[0]);
        series = decimated(steps.x, steps.y);
        xlabel = described.columns[0];
        ylabel = 'share of samples at or below';
      }
      pictures.push({
        file: file.name,
        title: described.holds,
        xlabel,
        ylabel,
        series: [{ role: 'sample', label: file.name, ...series }],
        notes: [],
      });
    }
    return pictures;
  }

  async function picturesOf(program, files, description) {
    return picturesFromFiles(files, description);
  }

  root.Pictures = { picturesOf, decimated, columnsOf, COLUMNS };
})(self);
