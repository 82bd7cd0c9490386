// Writes friends and friend requests for one user straight into a reference service's SQLite file.
// Usage: node seed-friends.mjs <database file> <user id> <friends> <requests>
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [file, userId, friendCount, requestCount] = process.argv.slice(2);
const serverFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../server');
const Database = createRequire(path.join(serverFolder, 'package.json'))('better-sqlite3');
const database = new Database(file);
const friends = Number(friendCount);
const requests = Number(requestCount);
const now = Math.floor(Date.now() / 1000);
try {
  const insertUser = database.prepare(
    "INSERT INTO users (id, retired_phone, phone, nickname, avatar, timezone, status, created_at, updated_at) VALUES (?, ?, ?, ?, '', 'Asia/Shanghai', 'active', ?, ?)",
  );
  const insertGroup = database.prepare('INSERT INTO friend_groups (id, user_id, name, is_default, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)');
  const insertFriendship = database.prepare('INSERT INTO friendships (user_id, friend_user_id, group_id, remark, created_at) VALUES (?, ?, ?, ?, ?)');
  const insertRequest = database.prepare(
    "INSERT INTO friend_requests (id, requester_id, recipient_id, status, message, remark, group_id, created_at, updated_at) VALUES (?, ?, ?, 'pending', '你好', NULL, NULL, ?, ?)",
  );
  database.transaction(() => {
    const groups = Array.from({ length: 5 }, (_, index) => `bench-group-${index}`);
    groups.forEach((id, index) => insertGroup.run(id, userId, index === 0 ? '我的好友' : `分组${index}`, index === 0 ? 1 : 0, now, now));
    for (let index = 0; index < friends + requests; index += 1) {
      const id = `bench-user-${index}`;
      insertUser.run(id, id, `150${String(index).padStart(8, '0')}`, `用户${index}`, now, now);
      if (index < friends) insertFriendship.run(userId, id, groups[index % groups.length], index % 3 === 0 ? `备注${index}` : null, now - index);
      else if (index < friends + requests / 2) insertRequest.run(`bench-request-${index}`, id, userId, now - index, now - index);
      else insertRequest.run(`bench-request-${index}`, userId, id, now - index, now - index);
    }
  })();
} finally {
  database.close();
}
