// Runs the browser frame benchmark (web_bench.html of the web build) in
// headless Chromium and prints its figures.
// Usage: node bench/web_bench.mjs BUILD_WEB_FOLDER
import { captureConsole, launch, serve, waitForLine } from '../tests/web/harness.mjs';

const folder = process.argv[2] || 'build-web';
const server = await serve(folder);
const browser = await launch();
let ok = false;
try {
  const page = await browser.newPage();
  const log = captureConsole(page);
  await page.goto(`${server.url}web_bench.html`);
  ok = await waitForLine(log, 'full-load frame / bare reference', 300000);
  for (const line of log.lines)
    if (/quads per frame|CPU per frame|bare reference:|ratio of/.test(line)) console.log(line);
  if (!ok) console.log('the benchmark did not finish');
} finally {
  await browser.close();
  server.stop();
}
process.exit(ok ? 0 : 1);
