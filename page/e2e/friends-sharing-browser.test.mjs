// Friends and sharing in two browsers against the reference service: a friend invitation link
// accepted, a task joined by its link, a participant chosen in the picker who completes their
// part, and the owner who sees the progress and reminds the other participant.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { signInThroughView } from './harness/app-input.mjs';
import { launchBrowser, resetOriginStorage } from './harness/browser.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

const OWNER_PHONE = '13912340231';
const GUEST_PHONE = '13912340232';
const RECIPIENT_PHONE = '13912340233';
const REQUESTER_PHONE = '13912340234';

describe('friends and sharing in the browser', { timeout: 300000 }, () => {
  let running;
  let service;
  let site;
  let guestBrowser;

  before(async () => {
    running = await startBrowserSite();
    ({ service, site } = running);
    // The guest needs a storage of their own, so a second browser profile.
    guestBrowser = await launchBrowser();
  });

  after(async () => {
    await guestBrowser?.close();
    await running?.stop();
  });

  const tokenOf = (page) => page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));
  const linkToken = (url) => url.replace('quorvel://action-link/', '');

  async function openLink(page, url) {
    await page.goto(`${site.origin}/index.html#/?action_link=${encodeURIComponent(linkToken(url))}`);
    await page.waitForSelector('[data-action="accept-link"]:not([disabled])');
  }

  async function openBoard(page) {
    await page.click('[data-action="open-task-board"]');
    await page.waitForSelector('[data-view="task-board"]');
  }

  test('two users become friends by link, share tasks, complete their parts and remind each other', async () => {
    await running.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.origin });
    const owner = await running.browser.context.newPage();
    await owner.goto(`${site.origin}/index.html#/`);
    await signInThroughView(owner, service, OWNER_PHONE);
    const ownerToken = await tokenOf(owner);
    await service.call('PATCH', '/me', { token: ownerToken, body: { nickname: '陈一鸣' } });

    const guest = await guestBrowser.context.newPage();
    await guest.goto(`${site.origin}/index.html#/`);
    await signInThroughView(guest, service, GUEST_PHONE);
    const guestToken = await tokenOf(guest);
    const guestUser = await service.call('GET', '/me', { token: guestToken });

    // The owner invites from the friends drawer; the guest accepts the link.
    await owner.click('[data-action="open-friends"]');
    await owner.waitForSelector('[data-view="friends"]');
    await owner.click('[data-action="invite"]');
    const inviteUrl = await waitFor(async () => (await owner.inputValue('[data-field="invite-link"]')) || null, { what: 'the invitation link' });
    assert.match(inviteUrl, /^quorvel:\/\/action-link\/abl_[A-Za-z0-9_-]+$/);
    await owner.click('[data-action="copy-invite-link"]');
    await owner.waitForSelector('text=已复制邀请链接');
    await owner.keyboard.press('Escape');

    await openLink(guest, inviteUrl);
    assert.equal(await guest.textContent('[data-field="link-headline"]'), '陈一鸣');
    await guest.fill('[data-field="link-remark"]', '陈老师');
    await guest.click('[data-action="accept-link"]');
    await guest.waitForSelector('text=已添加好友');
    await guest.waitForSelector('[data-view="friend-requests"]');
    await waitFor(() => guest.evaluate(() => !location.hash.includes('action_link')), { what: 'the query removed' });
    const guestFriends = await service.call('GET', '/friends', { token: guestToken });
    assert.deepEqual(guestFriends.items.map((friend) => [friend.nickname, friend.remark]), [['陈一鸣', '陈老师']]);

    // A task shared from the board's context menu is joined by its link.
    const review = await service.call('POST', '/todos', { token: ownerToken, body: { name: '季度复盘', description: '整理季度数据' } });
    const report = await service.call('POST', '/todos', { token: ownerToken, body: { name: '整理周报' } });
    await owner.reload();
    await openBoard(owner);
    await owner.click(`[data-board-task-id="${review.id}"]`, { button: 'right' });
    await owner.click('[data-action="share"]');
    const shareUrl = await waitFor(async () => (await owner.$('[data-field="share-link"]')) && owner.inputValue('[data-field="share-link"]'), {
      what: 'the task invitation link',
    });
    await owner.click('[aria-label="关闭分享"]');

    await openLink(guest, shareUrl);
    assert.equal(await guest.textContent('[data-field="link-headline"]'), '季度复盘');
    assert.match(await guest.textContent('.link-preview'), /陈一鸣 邀请你加入协作/);
    await guest.click('[data-action="accept-link"]');
    await guest.waitForSelector('text=已加入任务协作');
    await guest.waitForSelector(`[data-board-task-id="${review.id}"]`);

    // The owner picks the guest for the report in the participant picker.
    await owner.reload();
    await openBoard(owner);
    await owner.click(`[data-board-task-id="${report.id}"] [data-action="open-participants"]`);
    await owner.waitForSelector('[data-popover="participants"]');
    await owner.click(`[data-candidate="${guestUser.id}"] button`);
    await waitFor(
      async () => {
        const todo = await service.call('GET', `/todos/${report.id}`, { token: ownerToken });
        return todo.participants?.some((person) => (person.user_id ?? person.user?.id) === guestUser.id);
      },
      { what: 'the guest saved as participant' },
    );
    await owner.click('[data-action="participants-done"]');

    // The guest completes their part; the owner sees 1/2 on the report.
    await service.call('POST', `/todos/${report.id}/complete`, { token: guestToken });
    await owner.reload();
    await openBoard(owner);
    const progress = `[data-board-task-id="${report.id}"] [data-action="open-completion"]`;
    await owner.waitForSelector(progress);
    assert.equal((await owner.textContent(progress)).trim(), '1/2');
    await owner.click(progress);
    await owner.waitForSelector('[data-popover="completion"]');
    assert.equal((await owner.textContent('[data-field="completion-badge"]')).trim(), '1/2');
    assert.match(await owner.textContent('[data-popover="completion"]'), /已完成/);
    await owner.keyboard.press('Escape');

    // The review waits for the guest: the owner reminds them once, and once only.
    await owner.click(`[data-board-task-id="${review.id}"] [data-action="open-completion"]`);
    await owner.waitForSelector('[data-action="member-remind"]:not([disabled])');
    await owner.click('[data-action="member-remind"]');
    await owner.waitForSelector('[data-action="member-remind"][disabled]');
    assert.match(await owner.textContent('[data-action="member-remind"]'), /已提醒/);
    const notices = await waitFor(
      async () => {
        const list = await service.call('GET', '/notifications?page=1&page_size=50', { token: guestToken });
        return list.items.filter((item) => item.kind === 'todo_participant_nudge');
      },
      { what: 'the reminder notice' },
    );
    assert.equal(notices.length, 1);
    assert.equal(notices[0].payload.todo_id, review.id);
  });

  test('a friend request reaches the open page of its recipient, and its withdrawal too, without a reload', async () => {
    const recipient = await service.signIn(RECIPIENT_PHONE);
    const requester = await service.signIn(REQUESTER_PHONE);
    await service.call('PATCH', '/me', { token: requester.token, body: { nickname: '王小明' } });
    // Signed in as the recipient from a clean storage: the owner's pages and saved account go first.
    for (const open of running.browser.context.pages()) await open.close();
    const page = await running.browser.context.newPage();
    await resetOriginStorage(page, site.origin, { 'quorvel-tandel.auth.token': recipient.token });
    // The service greets every new socket; requests sent after that greeting reach this page.
    let greeted = false;
    page.on('websocket', (socket) =>
      socket.on('framereceived', (frame) => {
        if (String(frame.payload).includes(recipient.user.id)) greeted = true;
      }),
    );
    await page.goto(`${site.origin}/index.html#/`);
    await page.waitForSelector('[data-action="open-friends"]', { timeout: 30000 });
    await waitFor(async () => greeted, { what: "the socket's greeting for the recipient" });
    assert.equal(await page.$('[data-friend-badge]'), null);

    const sent = await service.call('POST', '/friend-requests', { token: requester.token, body: { phone: RECIPIENT_PHONE, message: '一起做项目' } });
    await page.waitForSelector('[data-friend-badge]', { timeout: 10000 });
    assert.equal((await page.textContent('[data-friend-badge]')).trim(), '1');
    await page.click('[data-action="open-friends"]');
    await page.click('[data-action="toggle-requests"]');
    await page.waitForSelector('[data-view="friend-requests"]', { timeout: 10000 });
    assert.match(await page.textContent('[data-view="friend-requests"]'), /王小明[\s\S]*一起做项目/);

    await service.call('POST', `/friend-requests/${sent.id}/cancel`, { token: requester.token });
    await waitFor(async () => (await page.$('[data-friend-badge]')) === null, { what: 'the badge gone with the withdrawn request' });
    await page.close();
  });
});
