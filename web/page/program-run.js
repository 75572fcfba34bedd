// Runs one program of the suite, compiled to WebAssembly, as the console program it is:
// its standard input, output and error are byte streams handed to the caller, its exit
// status is the value the run ends with. The same code serves web/node-run (the current
// folder mounted into the module) and the page's worker (a folder in memory), so both
// run the program the same way. A classic script, for importScripts and require alike.
(function (root) {
  'use strict';

  // An unused device number for the standard streams. One device serves all three, as
  // one terminal does: a program that asks whether standard output and standard error
  // are the same terminal gets the answer a console would give.
  const STANDARD_DEVICE_MAJOR = 63;
  // A run that aborts (a trap of the WebAssembly code, memory exhausted) ends as a
  // native program ends on SIGABRT.
  const ABORT_STATUS = 128 + 6;

  // The bytes of `buffer` from `offset` on, copied: the module's heap is a signed view
  // that the next write reuses.
  function bytesOf(buffer, offset, length) {
    return new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length).slice();
  }

  // Replaces the module's terminal devices by one that reads the caller's input and
  // hands over what the program writes. `io.terminal[fd]` says whether stream fd is to
  // look like a terminal (isatty), as it does when node-run's streams are terminals, or
  // in the page for standard error, so that the run shows its progress there.
  function attachStandardStreams(FS, io) {
    const device = FS.makedev(STANDARD_DEVICE_MAJOR, 0);
    FS.registerDevice(device, {
      open(stream) {
        stream.seekable = false;
        if (io.terminal[stream.fd])
          stream.tty = { ops: {} };
      },
      close() {},
      fsync() {},
      read(stream, buffer, offset, length) {
        return io.read(buffer, offset, length);
      },
      // A write that fails outside (a full disk, a file-size limit, a closed pipe) fails
      // in the program with the same error number, so that it ends as it would natively.
      write(stream, buffer, offset, length) {
        try {
          if (length > 0)
            (stream.fd === 2 ? io.stderr : io.stdout)(bytesOf(buffer, offset, length));
        } catch (error) {
          if (typeof error.moduleErrno === 'number')
            throw new FS.ErrnoError(error.moduleErrno);
          throw error;
        }
        return length;
      },
    });
    // The module opens its standard streams through these two names.
    for (const name of ['/dev/tty', '/dev/tty1']) {
      FS.unlink(name);
      FS.mkdev(name, device);
    }
  }

  // Input from bytes given whole, as the page gives the answers of a form.
  function inputFrom(bytes) {
    let next = 0;
    return (buffer, offset, length) => {
      const count = Math.min(length, bytes.length - next);
      for (let i = 0; i < count; i++)
        buffer[offset + i] = bytes[next + i];
      next += count;
      return count;
    };
  }

  // Runs the program made by `factory` (the module's createProgram). Options:
  //   name        the program's name, its argv[0]
  //   arguments   its arguments
  //   read        (buffer, offset, length) => bytes read into buffer, 0 at the end of input;
  //               or `input`, the whole input as bytes
  //   stdout, stderr  (bytes) => void
  //   terminal    [stdin, stdout, stderr] flags, see attachStandardStreams
  //   prepare     (FS) => void, before main: mount or fill its folder and enter it
  //   wasmBinary, locateFile, instantiateWasm  how the module finds its code
  // Resolves to { status, FS } when the program ends.
  function runProgram(factory, options) {
    return new Promise((resolve) => {
      let ended = false;
      let fileSystem = null;
      const end = (status) => {
        if (!ended) {
          ended = true;
          resolve({ status, FS: fileSystem });
        }
      };
      const io = {
        read: options.read || inputFrom(options.input || new Uint8Array(0)),
        stdout: options.stdout,
        stderr: options.stderr,
        terminal: options.terminal || [false, false, false],
      };
      const settings = {
        thisProgram: options.name,
        arguments: options.arguments || [],
        preRun: [(module) => {
          fileSystem = module.FS;
          attachStandardStreams(fileSystem, io);
          if (options.prepare)
            options.prepare(fileSystem);
        }],
        // std::exit, or the return from main, once the runtime has flushed its streams.
        quit: (status, toThrow) => {
          end(status);
          throw toThrow;
        },
        onAbort: (what) => {
          options.stderr(new TextEncoder().encode(`${options.name}: aborted: ${what}\n`));
          end(ABORT_STATUS);
        },
        print: () => {},
        printErr: () => {},
      };
      if (options.wasmBinary)
        settings.wasmBinary = options.wasmBinary;
      if (options.locateFile)
        settings.locateFile = options.locateFile;
      if (options.instantiateWasm)
        settings.instantiateWasm = options.instantiateWasm;
      factory(settings).catch((error) => {
        if (!ended) {
          options.stderr(new TextEncoder().encode(`${options.name}: ${error}\n`));
          end(ABORT_STATUS);
        }
      });
    });
  }

  // The module's numbers (those of WASI) of the errors a write of a standard stream can
  // meet outside it.
  const WRITE_ERRNO = { EIO: 29, EFBIG: 22, ENOSPC: 51, EPIPE: 64 };

  const api = { runProgram, inputFrom, WRITE_ERRNO };
  if (typeof module === 'object' && module.exports)
    module.exports = api;
  else
    root.ProgramRun = api;
})(typeof self !== 'undefined' ? self : this);
