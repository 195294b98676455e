// The web console in a real browser: Debian's Chromium, driven by
// playwright-core, against `ddhost web` in front of `ddhost serve` (the
// simulated Veltra 50 over HART-IP on loopback). Run by run.sh, which gives
//   DDHOST                the ddhost program
//   BROWSER_TEST_MODULES  the node_modules holding playwright-core
// and, when set, WEB_SCREENSHOTS, a folder for the pictures of docs/images.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

const require = createRequire(path.join(process.env.BROWSER_TEST_MODULES ?? '.', 'index.js'));
const {chromium} = require('playwright-core');

const DDHOST = process.env.DDHOST;
const PAGE_DIR = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../tools/ddhost/web/page');
const SHOTS = process.env.WEB_SCREENSHOTS;
// Generous: in CI the programs are built with the sanitizers and run slowly.
const WAIT_MS = 60_000;
const START_MS = 120_000;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'veltra-web-'));
const processes = new Set();
let serve;       // {child, port}
let web;         // {child, url}
let context;
let page;
const consoleProblems = [];

// Starts |args| and waits for the line of its standard output that matches |pattern|.
function start(args, pattern) {
  return new Promise((resolve, reject) => {
    const child = spawn(DDHOST, args, {stdio: ['ignore', 'pipe', 'pipe']});
    processes.add(child);
    let output = '';
    let errors = '';
    const timer = setTimeout(() => reject(new Error(`ddhost ${args[0]} printed no ${pattern} in time: ${output}${errors}`)), START_MS);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = pattern.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve({child, match});
      }
    });
    child.stderr.on('data', (chunk) => { errors += chunk; });
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(new Error(`ddhost ${args[0]} did not start: ${error.message}`));
    });
    child.on('exit', (code) => {
      processes.delete(child);
      clearTimeout(timer);
      reject(new Error(`ddhost ${args[0]} ended (${code}): ${output}${errors}`));
    });
  });
}

// The meter's message holds markup, as a device might: the page must show it as text.
const MARKUP = '<IMG SRC=X ONERROR=ALERT(1)>';

async function startServe(port = 0) {
  const {child, match} = await start(['serve', '--hart-ip', String(port), '--set', `message="${MARKUP}"`],
    /hart-ip:\/\/127\.0\.0\.1:(\d+)/);
  return {child, port: Number(match[1])};
}

function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

// The console's API, called as the page calls it: for checks beside the page.
async function api(pathname, init = {}) {
  const token = new URL(web.url).hash.replace('#token=', '');
  const response = await fetch(new URL(`/api${pathname}`, web.url), {
    ...init,
    headers: {Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', ...(init.headers ?? {})},
  });
  return {status: response.status, body: await response.json()};
}

async function shot(target, name) {
  if (SHOTS) await target.screenshot({path: path.join(SHOTS, `web-${name}.png`)});
}

async function newTab(url = web.url) {
  const tab = await context.newPage();
  tab.on('console', (message) => {
    if (/Content Security Policy|Refused to/i.test(message.text())) consoleProblems.push(message.text());
  });
  tab.on('pageerror', (error) => consoleProblems.push(`page error: ${error.message}`));
  await tab.goto(url);
  await tab.locator('#device-tag').waitFor();
  return tab;
}

// Waits for the menu level |depth| down the breadcrumb, its entries shown.
function menuAtDepth(tab, depth) {
  return tab.waitForFunction((n) => document.querySelectorAll('.breadcrumb li').length === n
    && document.querySelector('.entries li') !== null, depth);
}

// Opens the menu at |names| (root_menu's entries down), by clicking as a person would.
async function openMenu(tab, names) {
  await tab.locator('#place-menus').click();
  await menuAtDepth(tab, 1);
  for (const [index, name] of names.entries()) {
    await tab.locator(`.entries a[data-name="${name}"]`).click();
    await menuAtDepth(tab, index + 2);
  }
}

async function openEditor(tab, name) {
  await tab.locator(`.entries [data-name="${name}"]`).click();
  await tab.locator(`#editor[data-variable="${name}"]`).waitFor();
  return tab.locator('#editor');
}

// Edits |name| on the level shown: a choice by its text, anything else typed.
async function edit(tab, name, value, {choice = false} = {}) {
  const editor = await openEditor(tab, name);
  const field = editor.locator('.field select, .field input').first();
  if (choice) await field.selectOption({label: value});
  else await field.fill(value);
  await editor.locator('#edit-send').click();
  return editor;
}

async function editDone(editor) {
  await editor.locator('.edit-result').waitFor();
  return editor.locator('.edit-result').textContent();
}

async function changes() {
  return (await api('/state')).body.changes;
}

function memory(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (key) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(status)?.[1] ?? NaN);
  return {rssKiB: field('VmRSS'), hwmKiB: field('VmHWM')};
}

before(async () => {
  assert.ok(DDHOST, 'DDHOST names the ddhost program');
  serve = await startServe();
  const {child, match} = await start(
    ['web', '--device', `hart-ip://127.0.0.1:${serve.port}`, '--port', '0', '--store', path.join(work, 'store.sqlite')],
    /(http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+)/);
  web = {child, url: match[1]};
  context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: {width: 1280, height: 860},
    acceptDownloads: true,
  });
  context.setDefaultTimeout(WAIT_MS);
  page = await newTab();
});

after(async () => {
  await context?.close();
  for (const child of processes) await stop(child);
  fs.rmSync(work, {recursive: true, force: true});
});

test('the page connects, takes the token out of the address and shows who and how', async () => {
  assert.match(await page.locator('#device-tag').textContent(), /FT-1042/);
  assert.match(await page.locator('#device-id').textContent(), /0x01A2B3/);
  assert.match(await page.locator('#device-access').textContent(), /LOCKED/);
  assert.match(await page.locator('#link-state').getAttribute('class'), /\bup\b/);
  assert.doesNotMatch(page.url(), /token/, 'the token is gone from the address bar');
  assert.ok(await page.evaluate(() => sessionStorage.getItem('veltra.web.token')), 'the token is kept for the tab');
  // The root menu's first screen, as the terminal session shows it.
  const root = page.locator('.entries');
  await root.locator('[data-name="MainMenuVeltra50_Menu"]').waitFor();
  assert.match(await root.textContent(), /VOLUME FLOW.*36\.25/s);
  assert.equal(await root.locator('.entry.is-readonly').count() > 0, true);
  await shot(page, 'menus');
});

test('markup the device sends is shown as text, never as markup', async () => {
  let alerted = false;
  page.on('dialog', (dialog) => { alerted = true; dialog.dismiss(); });
  await openMenu(page, ['DeviceData_Menu']);
  const entries = page.locator('.entries');
  await entries.locator('[data-name="message"]').waitFor();
  assert.ok((await entries.textContent()).includes(MARKUP), 'the message reads as the device sent it');
  assert.equal(await page.locator('main img, .entries img').count(), 0);
  assert.equal(alerted, false);
});

test('a tab opened without the token says where to find it, and calls nothing', async () => {
  const calls = [];
  const tab = await context.newPage();
  tab.on('request', (request) => { if (request.url().includes('/api/')) calls.push(request.url()); });
  await tab.goto(new URL('/', web.url).href);
  await tab.locator('#no-token').waitFor();
  assert.deepEqual(calls, []);
  await tab.close();
});

test('every word of the page is there in each language', async () => {
  const {missingWords} = await import(pathToFileURL(path.join(PAGE_DIR, 'i18n.js')).href);
  assert.deepEqual(missingWords(), []);
});

test('the access code unlocks the device', async () => {
  await openMenu(page, ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'hmiBlock5_Menu']);
  const editor = await openEditor(page, 'HMIACCESSCODE_LOCAL');
  assert.equal(await editor.locator('input').getAttribute('type'), 'password', 'a code is typed unseen');
  await editor.locator('input').fill('8261');
  await editor.locator('#edit-send').click();
  await page.locator('#device-access', {hasText: 'SERVICE'}).waitFor();
  assert.doesNotMatch(await page.locator('body').textContent(), /8261/, 'the code is shown nowhere');
});

test('a value the page refuses is not sent: out of range, too long, not a number', async () => {
  const edits = [];
  const listener = (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/api/edit') edits.push(request.postData());
  };
  page.on('request', listener);
  const before = await changes();
  const cases = [
    {menu: ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'hmiBlock5_Menu'], name: 'HMIACCESSCODE_LOCAL', value: '10000', error: /range/i},
    {menu: ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'hmiBlock5_Menu'], name: 'HMIACCESSCODE_LOCAL', value: '12a', error: /number/i},
    {menu: ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'currOutpBlock7_Menu'], name: 'CURROUTPASSIGNEDVAL20MA', value: 'lots', error: /number/i},
    {menu: ['DeviceData_Menu'], name: 'tag', value: 'FT-1042-TOO-LONG', error: /long/i, paste: true},
  ];
  for (const item of cases) {
    await openMenu(page, item.menu);
    const editor = await openEditor(page, item.name);
    const input = editor.locator('.field input');
    if (item.paste) {
      // maxlength stops typing; a value put in by a script or an extension must be refused all the same
      assert.ok(Number(await input.getAttribute('maxlength')) > 0, 'the text field has its length');
      await input.evaluate((node, text) => { node.value = text; }, item.value);
    } else {
      await input.fill(item.value);
    }
    await editor.locator('#edit-send').click();
    const error = editor.locator('.field-error');
    await error.waitFor();
    assert.match(await error.textContent(), item.error, `${item.name} = ${item.value}`);
    assert.equal(await input.getAttribute('aria-invalid'), 'true');
  }
  // A value the console refuses (422) shows its reason beside the field too.
  await page.route('**/api/edit?*', (route) => route.fulfill({
    status: 422, contentType: 'application/json',
    body: JSON.stringify({error: 'TAG NAME: refused by its checks; nothing was sent', field: 'tag'}),
  }), {times: 1});
  const editor = await openEditor(page, 'tag');
  await editor.locator('.field input').fill('FT-9');
  await editor.locator('#edit-send').click();
  await editor.locator('.field-error', {hasText: 'nothing was sent'}).waitFor();
  await page.unroute('**/api/edit?*');
  page.off('request', listener);
  assert.equal(edits.length, 1, `only the faked call went out: ${edits}`);
  assert.equal(await changes(), before, 'nothing changed on the host');
});

test('the root menu follows ASSIGN CURRENT', async () => {
  await openMenu(page, ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'currOutpBlock7_Menu']);
  const editor = await edit(page, 'CURROUTPASSIGN', 'OFF', {choice: true});
  assert.match(await editDone(editor), /OFF/);
  await shot(page, 'edit');
  await page.locator('.breadcrumb a').first().click();
  const root = page.locator('.entries');
  await root.locator('.entry', {hasText: 'OffValue'}).waitFor();
  assert.doesNotMatch(await root.textContent(), /VOLUME FLOW/);
  assert.equal(await root.locator('.entry.is-hidden', {hasText: 'ACTUAL CURRENT'}).count(), 1, 'the current is marked not valid');
  // ... and back.
  await openMenu(page, ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'currOutpBlock7_Menu']);
  assert.match(await editDone(await edit(page, 'CURROUTPASSIGN', 'VOLUME FLOW', {choice: true})), /VOLUME FLOW/);
  await page.locator('.breadcrumb a').first().click();
  await root.locator('.entry', {hasText: 'VOLUME FLOW'}).waitFor();
  assert.equal(await root.locator('.entry.is-hidden', {hasText: 'ACTUAL CURRENT'}).count(), 0);
});

test('the trim of the current output runs to its end, and once aborted', async () => {
  await openMenu(page, ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'currOutpBlock7_Menu']);
  const editor = await edit(page, 'CURROUTPADJSEL', '4 mA', {choice: true});
  const dialog = page.locator('#prompt-dialog');
  // Two warnings to acknowledge, then the value the reference meter reads.
  for (const text of [/automatic control/, /reference meter/]) {
    await dialog.locator('.prompt-text', {hasText: text}).waitFor();
    await dialog.locator('#prompt-ok').click();
  }
  await dialog.locator('.prompt-text', {hasText: /meter value/}).waitFor();
  const input = dialog.locator('.field input');
  await input.fill('four');
  await dialog.locator('#prompt-ok').click();
  await dialog.locator('.field-error', {hasText: /number/i}).waitFor();
  await shot(page, 'method');
  await input.fill('4.02');
  await dialog.locator('#prompt-ok').click();
  await editDone(editor);
  assert.equal(await dialog.evaluate((node) => node.open), false);
  const transcript = await editor.locator('.transcript').textContent();
  assert.match(transcript, /meter value/);
  assert.match(transcript, /4\.02/);
  assert.equal(await editor.locator('.transcript .line-aborted').count(), 0);

  // Again, aborted at its first prompt: the run ends aborted, the dialog closes.
  await edit(page, 'CURROUTPADJSEL', '20 mA', {choice: true});
  await dialog.locator('.prompt-text', {hasText: /automatic control/}).waitFor();
  await dialog.locator('#prompt-abort').click();
  await page.waitForFunction(() => !document.getElementById('prompt-dialog').open);
  await page.locator('#editor :is(.edit-result, .field-error:not([hidden]))').first().waitFor();
  assert.equal(await page.locator('#editor .transcript .line-aborted').count(), 1, 'the transcript says it was aborted');
  assert.equal((await api('/run')).body.running, false);
});

test('a method of a menu runs from its entry; its transcript stays after the run', async () => {
  // A menu no place leads to, reached by its address.
  await page.evaluate(() => { window.location.hash = '#/menu/menu_Diagnosis'; });
  await menuAtDepth(page, 1);
  await page.locator('.entries [data-name="__ZEMO__ResetCCFMethod"]').click();
  const panel = page.locator('#run-panel');
  await panel.locator('.run-end.end-completed').waitFor();
  assert.match(await panel.locator('.transcript').textContent(), /command 38/);
  await page.locator('#place-menus').click();
  assert.equal(await panel.isVisible(), true, 'the transcript is still there');
  await panel.locator('button').click();
  assert.equal(await panel.isVisible(), false);
});

test('the trend gains points at the dynamic interval and exports them', async () => {
  // The connection settings: the shortest dynamic refresh the device offers.
  await page.locator('#place-12').click();
  const editor = await edit(page, '__ZEMO__DynAvailTime', 'after 5 sec', {choice: true});
  await editDone(editor);
  assert.equal((await api('/state')).body.refresh.dynamicSeconds, 5);
  await page.locator('#place-4').click();
  const trend = page.locator('.trend-view');
  await page.waitForFunction(() => Number(document.querySelector('.trend-view')?.dataset.points ?? 0) >= 3,
    null, {timeout: WAIT_MS});
  assert.ok(await trend.locator('.chart canvas').count() >= 1, 'drawn by the chart library');
  await shot(page, 'trend');
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#trend-csv').click()]);
  const csv = fs.readFileSync(await download.path(), 'utf8').trim().split('\n');
  assert.match(csv[0], /^time,.*VOLUME FLOW/);
  assert.ok(csv.length >= 4, `a header and the points: ${csv.length} lines`);
  assert.match(csv[1], /^\d{4}-\d\d-\d\dT[^,]+,36\.25/);
  // Paused, it gains no more.
  await page.locator('#trend-pause').click();
  const paused = await trend.getAttribute('data-points');
  await page.waitForTimeout(6000);
  assert.equal(await trend.getAttribute('data-points'), paused);
});

test('the online report prints to A4 with the tag and the values', async () => {
  await page.locator('#place-3').click();
  await page.locator('#report .signature').waitFor();
  await shot(page, 'report');
  await page.emulateMedia({media: 'print'});
  const pdf = path.join(work, 'report.pdf');
  await page.pdf({path: pdf, format: 'A4', printBackground: false});
  await page.emulateMedia({media: 'screen'});
  const text = execFileSync('pdftotext', ['-layout', pdf, '-'], {encoding: 'utf8'});
  assert.match(text, /FT-1042/);
  assert.match(text, /VOLUME FLOW\s+36\.250000 m³\/h/);
  assert.match(text, /Signature/);
  assert.doesNotMatch(text, /Configurations|Reconnect/, 'the navigation is not printed');
  assert.doesNotMatch(text, /8261/, 'the access code entered is not printed');
});

test('a configuration is saved, compared, and put back', async () => {
  await page.locator('#place-configs').click();
  await page.locator('#config-name').fill('before the tag');
  await page.locator('#config-save button[type="submit"]').click();
  await page.locator('#config-list table').waitFor();
  // A change on the device ...
  await openMenu(page, ['DeviceData_Menu']);
  assert.match(await editDone(await edit(page, 'tag', 'FT-2000')), /FT-2000/);
  await page.locator('#device-tag', {hasText: 'FT-2000'}).waitFor();
  // ... the saved one against the device: the tag differs.
  await page.locator('#place-configs').click();
  await page.locator('#compare-a option').first().waitFor({state: 'attached'});
  await page.locator('#compare-b').selectOption('device');
  await page.locator('#config-compare button').click();
  const differences = page.locator('#compare-differences');
  await differences.waitFor();
  assert.match(await differences.textContent(), /FT-1042.*FT-2000|FT-2000.*FT-1042/s);
  await shot(page, 'configurations');
  // A dry run first: its plan.
  await page.locator('#restore-dry-run').click();
  await page.locator('#restore-writes', {hasText: 'FT-1042'}).waitFor();
  // Escape declines the confirmation; nothing is written.
  await page.locator('#restore-confirm').click();
  await page.locator('#confirm-dialog[open]').waitFor();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('confirm-dialog').open);
  assert.match(await page.locator('#device-tag').textContent(), /FT-2000/);
  await page.locator('#restore-confirm').click();
  await page.locator('#confirm-yes').click();
  await page.locator('#restore-done').waitFor();
  await page.locator('#device-tag', {hasText: 'FT-1042'}).waitFor();
  await page.locator('#config-compare button').click();
  await page.locator('#compare-same').waitFor();
});

test('a change in one tab shows in another', async () => {
  const other = await newTab();
  await openMenu(other, ['DeviceData_Menu']);
  await openMenu(page, ['DeviceData_Menu']);
  // The restore may have locked the device again.
  if (!/SERVICE/.test(await page.locator('#device-access').textContent())) {
    await openMenu(page, ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'hmiBlock5_Menu']);
    await edit(page, 'HMIACCESSCODE_LOCAL', '8261');
    await page.locator('#device-access', {hasText: 'SERVICE'}).waitFor();
    await openMenu(page, ['DeviceData_Menu']);
  }
  await editDone(await edit(page, 'tag', 'FT-3000'));
  await other.locator('.entries [data-name="tag"]', {hasText: 'FT-3000'}).waitFor();
  await other.locator('#device-tag', {hasText: 'FT-3000'}).waitFor();
  await other.close();
});

test('status, upload and another language', async () => {
  await page.locator('#place-6').click();
  await page.locator('#status-bits :is(.status-none, .status-bits)').waitFor();
  await page.locator('#place-1').click();
  await page.locator('#upload-start').click();
  await page.locator('#upload-counts').waitFor();
  assert.match(await page.locator('#upload-counts').textContent(), /\d+ of \d+ items read/);
  await page.locator('#language').selectOption('de');
  await page.locator('#place-configs', {hasText: 'Konfigurationen'}).waitFor();
  await page.locator('#place-menus').click();
  await page.locator('.entries', {hasText: 'VOLUMENFLUSS'}).waitFor();
  await page.locator('#language').selectOption('en');
  await page.locator('.entries', {hasText: 'VOLUME FLOW'}).waitFor();
});

test('the keyboard alone reaches a place and opens an entry', async () => {
  await page.locator('#place-menus').focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !location.hash.startsWith('#/menu/'));
  await page.locator('#place-menus').focus();
  await page.keyboard.press('Enter');
  await page.locator('.entries [data-name="DeviceData_Menu"]').focus();
  await page.keyboard.press('Enter');
  await page.locator('.entries [data-name="tag"]').focus();
  await page.keyboard.press('Enter');
  await page.locator('#editor[data-variable="tag"]').waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.closest('#editor') !== null), true, 'the editor has the focus');
});

test('the device stopping shows disconnected; the page stays usable and reconnects', async () => {
  await page.locator('#place-menus').click();
  await stop(serve.child);
  // The next reading of the measured values finds the link lost.
  await page.locator('#link-state.down').waitFor({timeout: WAIT_MS * 2});
  await page.locator('#reconnect').waitFor();
  await page.locator('#place-configs').click();
  await page.locator('#config-list table').waitFor();
  await page.locator('#place-menus').click();
  await page.locator('.entries [data-name="DeviceData_Menu"]').waitFor();
  serve = await startServe(serve.port);
  await page.locator('#reconnect').click();
  await page.locator('#link-state.up').waitFor();
  await page.locator('#device-tag', {hasText: 'FT-1042'}).waitFor();
  assert.equal(await page.locator('#reconnect').isVisible(), false);
});

test('offline: edits are kept and marked, then downloaded in one go', async () => {
  const {child, match} = await start(
    ['web', '--offline', '--device', `hart-ip://127.0.0.1:${serve.port}`, '--port', '0', '--store', path.join(work, 'offline.sqlite')],
    /(http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+)/);
  const tab = await newTab(match[1]);
  try {
    await tab.locator('#download').waitFor();
    await openMenu(tab, ['MainMenuVeltra50_Menu', 'GroupSelection_Menu', 'hmiBlock5_Menu']);
    await edit(tab, 'HMIACCESSCODE_LOCAL', '8261');
    await tab.locator('#device-access', {hasText: 'SERVICE'}).waitFor({timeout: 20_000});
    await openMenu(tab, ['DeviceData_Menu']);
    const editor = await edit(tab, 'tag', 'FT-4000');
    await editor.locator('.edit-reply', {hasText: /download/}).waitFor();
    await tab.locator('.entries [data-name="tag"] .mark-edited').waitFor();
    await tab.locator('#download').click();
    await tab.locator('#confirm-yes').click();
    await tab.locator('#notice', {hasText: /1 written/}).waitFor();
    await tab.waitForFunction(() => document.querySelectorAll('.entries .mark-edited').length === 0);
  } finally {
    await tab.close();
    await stop(child);
  }
});

test('time from request to the root menu on screen (a figure, not a check)', async (t) => {
  // A fresh tab each time: the page, its modules, the state and the root menu's level.
  const times = [];
  for (let round = 0; round < 7; round += 1) {
    const tab = await context.newPage();
    const start = performance.now();
    await tab.goto(web.url);
    await tab.locator('.entries [data-name="MEASVARVOLFLOW"]').waitFor();
    times.push(performance.now() - start);
    await tab.close();
  }
  times.sort((a, b) => a - b);
  const line = `root menu on screen: median ${times[3].toFixed(0)} ms, `
    + `fastest ${times[0].toFixed(0)} ms, slowest ${times[6].toFixed(0)} ms (7 fresh tabs)`;
  t.diagnostic(line);
  console.log(line);
});

test('memory of ddhost web with 1 and with 10 tabs (a figure, not a check)', async (t) => {
  await page.locator('#place-menus').click();
  await page.waitForTimeout(12_000);
  const one = memory(web.child.pid);
  const tabs = [];
  for (let index = 0; index < 9; index += 1) {
    const tab = await newTab();
    if (index % 2) await tab.locator('#place-4').click();
    tabs.push(tab);
  }
  await page.waitForTimeout(12_000);
  const ten = memory(web.child.pid);
  const line = `ddhost web memory: 1 tab VmRSS ${one.rssKiB} kB (VmHWM ${one.hwmKiB} kB); `
    + `10 tabs VmRSS ${ten.rssKiB} kB (VmHWM ${ten.hwmKiB} kB)`;
  t.diagnostic(line);
  console.log(line);
  for (const tab of tabs) await tab.close();
});

test('the page broke no rule of the content security policy', () => {
  assert.deepEqual(consoleProblems, []);
});
