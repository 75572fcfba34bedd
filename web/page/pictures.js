// The pictures of a run, made in the worker: what plotrun's library of series draws for
// the run's folder, every series read into numbers and, where it has more points than a
// picture has pixel columns, cut down to the first, lowest, highest and last value of
// every column, so that a staircase keeps its envelope while the page draws a few
// thousand points. The downloads keep every byte; only the picture is decimated. A
// classic script, for importScripts.
(function (root) {
  'use strict';

  // Columns kept for a series: enough for a picture of that many device pixels.
  const COLUMNS = 2048;

  // The numbers of a tab-separated table (blanks around the fields allowed) from line
  // `firstLine` (1-based) on, one array per column.
  function columnsOf(text, count, firstLine = 1) {
    const columns = Array.from({ length: count }, () => []);
    let start = 0;
    for (let line = 1; line < firstLine && start < text.length; line++) {
      const end = text.indexOf('\n', start);
      start = end < 0 ? text.length : end + 1;
    }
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

  // A series of one value per event, holding until the next event, as the staircase
  // that draws it: each point joined to the next by its level first.
  function asStaircase(x, y) {
    if (x.length < 2)
      return { x, y };
    const sx = new Float64Array(2 * x.length - 1);
    const sy = new Float64Array(2 * x.length - 1);
    sx[0] = x[0];
    sy[0] = y[0];
    for (let i = 1; i < x.length; i++) {
      sx[2 * i - 1] = x[i];
      sy[2 * i - 1] = y[i - 1];
      sx[2 * i] = x[i];
      sy[2 * i] = y[i];
    }
    return { x: sx, y: sy };
  }

  // A band with more points than the picture has columns: the lowest lower edge and the
  // highest upper edge of each column.
  function decimatedBand(x, low, high) {
    const [x0, x1] = range(x);
    if (x.length <= 2 * COLUMNS || !(x1 > x0))
      return { x: Array.from(x), y: Array.from(low), high: Array.from(high) };
    const keptX = [], keptLow = [], keptHigh = [];
    const width = (x1 - x0) / COLUMNS;
    let column = -1;
    for (let i = 0; i < x.length; i++) {
      const c = Math.min(COLUMNS - 1, Math.floor((x[i] - x0) / width));
      if (c !== column) {
        column = c;
        keptX.push(x[i]);
        keptLow.push(low[i]);
        keptHigh.push(high[i]);
        continue;
      }
      const last = keptX.length - 1;
      keptLow[last] = Math.min(keptLow[last], low[i]);
      keptHigh[last] = Math.max(keptHigh[last], high[i]);
    }
    return { x: keptX, y: keptLow, high: keptHigh };
  }

  const numbers = (values) => Float64Array.from(values, (v) => (v === null ? NaN : v));

  // The points of a series ready for the page: read from its file where the series is
  // the file's own columns, a staircase made explicit, and cut down to the picture's
  // columns.
  function prepared(series, files, FS) {
    let x, y;
    if (series.numbers) {
      const bytes = FS.readFile(`/numbers/${series.numbers}`);
      const all = new Float64Array(bytes.buffer, bytes.byteOffset, bytes.length / 8);
      x = all.subarray(0, all.length / 2);
      y = all.subarray(all.length / 2);
    } else if (series.file) {
      const file = files.find((f) => f.name === series.file);
      [x, y] = columnsOf(new TextDecoder().decode(file.bytes), 2, series.first_line);
    } else {
      x = numbers(series.x);
      y = numbers(series.y);
    }
    if (series.look === 'area' || series.look === 'cells' || series.look === 'error_bars') {
      const high = numbers(series.high);
      return { ...series, ...(series.look === 'area' ? decimatedBand(x, y, high) :
        { x: Array.from(x), y: Array.from(y), high: Array.from(high) }), points: x.length };
    }
    let look = series.look;
    if (look === 'steps') {
      ({ x, y } = asStaircase(x, y));
      look = 'line';
    }
    if (look === 'line' || look === 'dashed')
      return { ...series, look, ...decimated(x, y), points: series.points };
    return { ...series, x: Array.from(x), y: Array.from(y), points: series.points };
  }

  function joined(chunks) {
    const bytes = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return new TextDecoder().decode(bytes);
  }

  // The run's pictures as plotrun draws them: its library of series, compiled with the
  // programs, reads a copy of the run's folder and the program's description.
  // The pictures' module is fetched while the program runs.
  let picturesCode = null;
  function fetchPicturesCode() {
    picturesCode = fetch('programs/webpictures.wasm').then((response) => response.arrayBuffer()).catch(() => null);
  }

  async function picturesOf(program, files, description) {
    importScripts('programs/webpictures.js');
    const code = picturesCode && await picturesCode;
    const output = [];
    const errors = [];
    const { status, FS } = await ProgramRun.runProgram(self.createProgram, {
      name: 'webpictures',
      arguments: ['/run', '/describe', '/numbers'],
      stdout: (bytes) => output.push(bytes),
      stderr: (bytes) => errors.push(bytes),
      prepare: (FS) => {
        FS.mkdir('/run');
        for (const file of files)
          FS.writeFile(`/run/${file.name}`, file.bytes);
        FS.mkdir('/describe');
        FS.mkdir('/numbers');
        FS.writeFile(`/describe/${program}.json`, JSON.stringify(description));
      },
      locateFile: (file) => `programs/${file}`,
      wasmBinary: code ? new Uint8Array(code) : undefined,
    });
    if (status !== 0)
      return { pictures: [], notes: [joined(errors).trim()] };
    const drawing = JSON.parse(joined(output));
    for (const picture of drawing.pictures) {
      // The JSON of plotrun --series --json, in the names the page draws with: the marks
      // come as series of role "mark".
      [picture.xlabel, picture.ylabel] = [picture.x_label, picture.y_label];
      [picture.x_low, picture.x_high] = picture.x_range;
      [picture.y_low, picture.y_high] = picture.y_range;
      picture.marks = picture.series.filter((s) => s.role === 'mark').map((s) => ({ x: s.x[0], label: s.label }));
      picture.series = picture.series.filter((s) => s.role !== 'mark').map((series) => prepared(series, files, FS));
    }
    return drawing;
  }

  root.Pictures = { picturesOf, fetchPicturesCode, decimated, columnsOf, COLUMNS };
})(self);
