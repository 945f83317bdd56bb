// The running program as the desktop sees it: who holds the data folder,
// its windows, and waiting for either to change.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

export const DATA = process.env.ORVANTA_E2E_DATA;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The process that holds the data directory's lock, from the kernel's lock table.
export function lockHolder(dir = DATA) {
  let inode;
  try {
    inode = statSync(join(dir, '.instance.lock')).ino;
  } catch {
    return null; // no start has made it yet
  }
  for (const line of readFileSync('/proc/locks', 'utf8').split('\n')) {
    const fields = line.trim().split(/\s+/);
    if (fields[1] === 'FLOCK' && fields[5] && Number(fields[5].split(':')[2]) === inode) return Number(fields[4]);
  }
  return null;
}

export async function until(what, check, timeoutMs = 120000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// The ids of the program's windows that are shown, or none.
export function visibleWindowsOf(pid) {
  try {
    // --all: a window must be the program's and be named so, not either.
    return execFileSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^Orvanta$']).toString().trim().split('\n');
  } catch {
    return [];
  }
}

// The live processes in which WebKit runs the program's pages; those of an
// image the program replaced through exec are dead (left as zombies) or gone.
export function pageProcesses(pid) {
  const pages = [];
  const read = (path) => {
    try {
      return readFileSync(path, 'utf8');
    } catch {
      return ''; // ended meanwhile
    }
  };
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return pages;
  }
  for (const task of tasks) {
    for (const child of read(`/proc/${pid}/task/${task}/children`).trim().split(/\s+/).filter(Boolean)) {
      const [, name, state] = /^\d+ \((.*)\) (\S)/.exec(read(`/proc/${child}/stat`)) ?? [];
      if (name?.startsWith('WebKitWebProces') && state !== 'Z') pages.push(Number(child));
    }
  }
  return pages;
}

// The titles of the windows `pid` shows, as the window manager lists them.
export function windowTitles(pid) {
  const titles = [];
  for (const line of execFileSync('wmctrl', ['-l', '-p']).toString().split('\n')) {
    const match = /^\S+\s+\S+\s+(\d+)\s+\S+\s(.*)$/.exec(line);
    if (match && Number(match[1]) === pid) titles.push(match[2]);
  }
  return titles;
}
