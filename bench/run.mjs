// Start-up: wall time from spawning each program to its "ready" line
// (orvanta: the page's first application command answered; the bare
// program: its empty page's first script reached the native side), runs
// interleaved, the first of each dropped as warm-up; the ratio of medians.
// Round trip: the time of a trivial invoke, measured in the page.
import { spawn } from 'node:child_process';
import { Session } from '../tests/e2e/webdriver.mjs';

const RUNS = Number(process.env.ORVANTA_BENCH_RUNS ?? 9);

function timeToLine(program, marker, env) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(program, [], { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'ignore'] });
    let output = '';
    let elapsed;
    const timer = setTimeout(() => child.kill('SIGKILL'), 120000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (elapsed === undefined && output.includes(marker)) elapsed = Number(process.hrtime.bigint() - started) / 1e6;
    });
    child.on('exit', () => {
      clearTimeout(timer);
      if (elapsed === undefined) reject(new Error(`${program} ended without "${marker}"`));
      else resolve(elapsed);
    });
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const app = [];
const bare = [];
for (let i = 0; i < RUNS + 1; i++) {
  const a = await timeToLine(process.env.ORVANTA_BENCH_APP, 'orvanta-bench: first invoke answered', { ORVANTA_BENCH: '1' });
  const b = await timeToLine(process.env.ORVANTA_BENCH_BARE, 'bare-bench: page ready', {});
  if (i > 0) {
    app.push(a);
    bare.push(b);
  }
}
const appMedian = median(app);
const bareMedian = median(bare);
console.log(`start-up, median of ${RUNS}: orvanta ${appMedian.toFixed(0)} ms, bare WebKitGTK ${bareMedian.toFixed(0)} ms, ratio ${(appMedian / bareMedian).toFixed(2)}`);

const session = await Session.start();
try {
  await session.waitFor('return document.readyState === "complete" && !!window.__ORVANTA__;', (ready) => ready === true);
  for (const cmd of ['get_current_role', 'plugin:app|version']) {
    const result = await session.executeAsync(
      `const done = arguments[arguments.length - 1];
       (async () => {
         // The page's clock is coarsened to whole milliseconds, so batches are
         // timed: the median over batches of the mean time per call.
         const perCall = [];
         for (let batch = 0; batch < 21; batch++) {
           const t = performance.now();
           for (let i = 0; i < 100; i++) await window.__ORVANTA__.invoke(arguments[0]);
           if (batch > 0) perCall.push((performance.now() - t) / 100);
         }
         perCall.sort((a, b) => a - b);
         done({ median: perCall[Math.floor(perCall.length / 2)], p90: perCall[Math.floor(perCall.length * 0.9)] });
       })().catch((e) => done({ error: String(e) }));`,
      [cmd],
    );
    if (result.error) throw new Error(result.error);
    console.log(`round trip of ${cmd}: median ${result.median.toFixed(3)} ms per call (20 batches of 100), p90 ${result.p90.toFixed(3)} ms`);
  }
} finally {
  await session.end().catch(() => {});
}
