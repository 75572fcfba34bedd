// The console side of web/node-run: see that script.
'use strict';
const fs = require('fs');
const path = require('path');
const { runProgram, WRITE_ERRNO } = require('./page/program-run.js');

const [program, ...args] = process.argv.slice(2);
if (!program) {
  process.stderr.write('usage: web/node-run PROGRAM [ARGUMENTS...]\n');
  process.exit(2);
}
const programs = process.env.WEB_PROGRAMS || path.join(__dirname, '..', 'build-web', 'bin');
const base = program.includes('/') ? program.replace(/\.js$/, '') : path.join(programs, program);
const name = path.basename(base);
if (!fs.existsSync(base + '.js')) {
  process.stderr.write(`node-run: no program ${base}.js (build it: web/build)\n`);
  process.exit(127);
}

// Writes go out as they come, so that a prompt shows before its answer is read. An error
// the program could meet natively is handed to it.
function writeAll(fd, bytes) {
  for (let done = 0; done < bytes.length;) {
    try {
      done += fs.writeSync(fd, bytes, done, bytes.length - done);
    } catch (error) {
      if (error.code === 'EAGAIN')
        continue;
      if (error.code in WRITE_ERRNO)
        error.moduleErrno = WRITE_ERRNO[error.code];
      throw error;
    }
  }
}

// Standard input read as the program asks for it: a terminal gives a line at a time.
const pause = new Int32Array(new SharedArrayBuffer(4));
function readInput(buffer, offset, length) {
  const chunk = Buffer.alloc(Math.min(length, 65536));
  for (;;) {
    try {
      const count = fs.readSync(0, chunk, 0, chunk.length, null);
      for (let i = 0; i < count; i++)
        buffer[offset + i] = chunk[i];
      return count;
    } catch (error) {
      if (error.code === 'EAGAIN') {
        Atomics.wait(pause, 0, 0, 10);
        continue;
      }
      if (error.code === 'EOF')
        return 0;
      throw error;
    }
  }
}

// The machine's folders, mounted into the module at their own paths, so that the program
// works in the real current folder, shows its real name, and follows a symbolic link
// wherever it leads. Only /dev stays the module's own: it gains /dev/full, as Linux has.
function mountHostFolders(FS) {
  for (const entry of fs.readdirSync('/', { withFileTypes: true })) {
    const at = '/' + entry.name;
    if (['dev', 'proc', 'sys'].includes(entry.name))
      continue;
    if (entry.isSymbolicLink()) {
      if (!FS.analyzePath(at).exists)
        FS.symlink(fs.readlinkSync(at), at);
    } else if (entry.isDirectory()) {
      if (!FS.analyzePath(at).exists)
        FS.mkdir(at);
      FS.mount(FS.filesystems.NODEFS, { root: at }, at);
    }
  }
  // Every folder stands at its own path, so a link's text means in the module what it
  // means outside: it is read as it is (node's file system would make it relative to its
  // mount).
  const NODEFS = FS.filesystems.NODEFS;
  NODEFS.node_ops.readlink = (node) => {
    try {
      return fs.readlinkSync(NODEFS.realPath(node));
    } catch (error) {
      throw new FS.ErrnoError(NODEFS.convertNodeCode(error));
    }
  };
  const full = FS.makedev(STANDARD_FULL_MAJOR, 0);
  FS.registerDevice(full, {
    read: (stream, buffer, offset, length) => {
      buffer.fill(0, offset, offset + length);
      return length;
    },
    write: () => {
      throw new FS.ErrnoError(WRITE_ERRNO.ENOSPC);
    },
  });
  FS.mkdev('/dev/full', full);
  FS.chdir(process.cwd());
}

// A device number of its own for /dev/full.
const STANDARD_FULL_MAJOR = 62;

const factory = require(base + '.js');
runProgram(factory, {
  name,
  arguments: args,
  read: readInput,
  stdout: (bytes) => writeAll(1, bytes),
  stderr: (bytes) => writeAll(2, bytes),
  terminal: [0, 1, 2].map((fd) => require('tty').isatty(fd)),
  prepare: mountHostFolders,
  wasmBinary: fs.readFileSync(base + '.wasm'),
}).then(({ status }) => process.exit(status));
