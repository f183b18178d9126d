// ARBLEX, MIT licence. This script carries the emscripten runtime (MIT), musl
// (MIT), parts of LLVM's libc++ (Apache-2.0 WITH LLVM-exception) and the font
// Px437 IBM VGA 9x16 by VileR (CC BY-SA 4.0) as a bitmap table; see LICENSES.txt.
