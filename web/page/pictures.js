// The pictures of a run, made in the worker: what plotrun's library of series draws for
// the run's folder, every series read into numbers, ready for the page to draw. A series
// of one value per event is made an explicit staircase, so that any line drawer keeps
// its envelope; the points are kept whole (the page's plotting library draws millions
// of them and zooms into them), and the downloads keep every byte. A classic script,
// for importScripts.
(function (root) {
  'use strict';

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

  const numbers = (values) => Float64Array.from(values || [], (v) => (v === null ? NaN : v));

  // The points of a series: read from its file where the series is the file's own
  // columns, else from the JSON; a staircase made explicit.
  function prepared(series, files, FS) {
    let x, y;
    if (series.numbers) {
      const bytes = FS.readFile(`/numbers/${series.numbers}`);
      const all = new Float64Array(bytes.buffer, bytes.byteOffset, bytes.length / 8);
      x = all.slice(0, all.length / 2);
      y = all.slice(all.length / 2);
    } else if (series.file && !series.x) {
      const file = files.find((f) => f.name === series.file);
      [x, y] = columnsOf(new TextDecoder().decode(file.bytes), 2, series.first_line);
    } else {
      x = numbers(series.x);
      y = numbers(series.y);
    }
    const points = series.points ?? x.length;
    let look = series.look;
    if (look === 'steps') {
      ({ x, y } = asStaircase(x, y));
      look = 'line';
    }
    const result = { role: series.role, look, label: series.label, x, y, points };
    if (series.high && series.high.length > 0)
      result.high = numbers(series.high);
    if (series.group !== undefined)
      result.group = series.group;
    return result;
  }

  const finite = (value) => (typeof value === 'number' && Number.isFinite(value) ? value : null);

  // One picture in the form the page draws: the series library's fields, whichever of
  // its spellings the module writes, with its marks (the time T) apart from the series.
  function normalised(picture, files, FS) {
    const marks = (picture.marks || []).map((mark) => ({ x: mark.x, label: mark.label }));
    const series = [];
    for (const s of picture.series) {
      if (s.role === 'mark') {
        marks.push({ x: s.x[0], label: s.label });
        continue;
      }
      series.push(prepared(s, files, FS));
    }
    const range = (pair, low, high) => (Array.isArray(pair) ? pair.map(finite) : [finite(low), finite(high)]);
    return {
      file: picture.file,
      title: picture.title || '',
      subtitle: picture.subtitle || '',
      xLabel: picture.x_label ?? picture.xlabel ?? '',
      yLabel: picture.y_label ?? picture.ylabel ?? '',
      xRange: range(picture.x_range, picture.x_low, picture.x_high),
      yRange: range(picture.y_range, picture.y_low, picture.y_high),
      logY: Boolean(picture.log_y),
      boxWidth: finite(picture.box_width) ?? 1,
      empty: picture.empty || '',
      notes: picture.notes || [],
      marks,
      series,
    };
  }

  function text(chunks) {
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
  async function picturesOf(program, files, description) {
    const { factory, instantiateWasm } = root.programModule('webpictures');
    const output = [];
    const errors = [];
    const { status, FS } = await ProgramRun.runProgram(factory, {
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
      instantiateWasm,
    });
    if (status !== 0)
      return { pictures: [], notes: [text(errors).trim()] };
    const drawing = JSON.parse(text(output));
    return {
      pictures: drawing.pictures.map((picture) => normalised(picture, files, FS)),
      notes: drawing.notes || [],
    };
  }

  root.Pictures = { picturesOf, columnsOf, asStaircase };
})(self);
