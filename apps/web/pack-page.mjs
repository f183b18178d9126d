// Makes the page's arblex.js: the program's WebAssembly, deflated and in
// base64, ahead of the Emscripten glue that runs it. One file, so the page
// also opens from a file share, and a third of the size of base64 alone; the
// browser decodes it as a data: address and inflates it (DecompressionStream)
// as it compiles.
// Usage: node pack-page.mjs GLUE.js PROGRAM.wasm OUT.js
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const [glueFile, wasmFile, outFile] = process.argv.slice(2);
const wasm = deflateSync(readFileSync(wasmFile), { level: 9 }).toString('base64');
const loader = `(function () {
  var module = (window.Module = window.Module || {});
  var deflated = '${wasm}';
  module.instantiateWasm = function (imports, receive) {
    // The browser decodes the base64 itself, as a data: address, off the page's thread.
    var inflating = function () {
      return fetch('data:application/octet-stream;base64,' + deflated).then(function (coded) {
        return new Response(coded.body.pipeThrough(new DecompressionStream('deflate')),
                            { headers: { 'Content-Type': 'application/wasm' } });
      });
    };
    // Compiled as it inflates where the browser can; else once inflated.
    var whole = function () {
      return inflating().then(function (inflated) { return inflated.arrayBuffer(); })
        .then(function (inflated) { return WebAssembly.instantiate(inflated, imports); });
    };
    var made = WebAssembly.instantiateStreaming
      ? WebAssembly.instantiateStreaming(inflating(), imports).catch(whole)
      : whole();
    made.then(function (made) { receive(made.instance, made.module); }, function (error) {
        if (module.onAbort) module.onAbort(String(error));
        else throw error;
      });
    return {};
  };
})();
`;
// The glue's leading comment, the notices, stays the first thing in the file.
const glue = readFileSync(glueFile, 'utf8');
const notice = glue.match(/^(\/\/.*\n)*/)[0];
writeFileSync(outFile, notice + loader + glue.slice(notice.length));
